#pragma once

#include <cmath>
#include <cstdint>

/** The drive stage inside the tank: every recirculating sample of FDN line i
    passes saturator cell i before it is written back. Each cell is a soft
    saturator v / sqrt (1 + v^2) with first-order anti-derivative
    anti-aliasing, preceded by a high-frequency emphasis and a small
    asymmetry, followed by a DC blocker, a 95 Hz body blend, a tone low-pass
    and a final soft clip. A shared envelope lowers gain and tone on loud
    passages like a sagging power rail.

    The eight cells are stored column-wise (one array entry per cell) so that
    one sample of all eight lines runs as vector code.
*/
class LoopSaturator
{
public:
    static constexpr int numCells = 8;

    /** The gains and amounts that the drive amount sets. */
    struct DriveLaw
    {
        float preGain = 1.0f;
        float postGain = 1.0f;
        float emphasis = 0.0f;
        float body = 0.0f;
        float sagAmount = 0.0f;
        float loopGainFactor = 0.0f;
    };

    /** Evaluates the drive law for a drive amount a (FEEDBACK, 0 .. 1.2). Pure; any thread. */
    static DriveLaw evaluateDriveLaw (float a) noexcept;

    /** Anti-aliased v / sqrt (1 + v^2): the difference quotient of its
        anti-derivative sqrt (1 + v^2) between the previous and this input,
        written as (v + p) / (r + rp) so equal inputs need no special case.
        Updates the previous input and root. Pure arithmetic; any thread.
    */
    static float antiAliasedSaturate (float v, float& previousIn, float& previousRoot) noexcept
    {
        const float root = std::sqrt (v * v + 1.0f);
        const float y = (v + previousIn) / (root + previousRoot);
        previousIn = v;
        previousRoot = root;
        return y;
    }

    /** Sets the rate (a rate of 1000 Hz or below means 44.1 kHz), the
        coefficients and seeds, and clears every cell. Allocates nothing.
    */
    void prepare (double sampleRate) noexcept;

    /** Sets the drive target (FEEDBACK, clamped to 0 .. 1.2); the drive glides
        there over 20 ms, or jumps when immediately is set. Audio thread, once per block.
    */
    void setDrive (float amount, bool immediately) noexcept;

    /** Once per sample before the channels: drive glide, and every 16th sample
        the cells' random walks and the shared sag envelope.
    */
    void tick() noexcept;

    /** One sample of line cell's signal on a channel (parity channel & 1).
        Cells outside 0..7 return x. Audio thread; no allocation.
    */
    float process (int cell, int channel, float x) noexcept;

    /** out[i] = process (i, channel, in[i]) for the eight lines, bit for bit. */
    void processLines (int channel, const float* in, float* out) noexcept;

    /** Factor by which the drive scales the tank's loop gain (0 .. 1.3). */
    float getLoopGainFactor() const noexcept { return law.loopGainFactor; }

    /** Slow mean of the cells' envelopes (the rail sag level). */
    float getSagEnvelope() const noexcept { return sagEnvelope; }

private:
    /** Per-parity states of the eight cells, one entry per cell. */
    struct CellStates
    {
        float emphasisLp[numCells];
        float adaaPrevIn[numCells];
        float adaaPrevRoot[numCells];
        float dcPrevIn[numCells];
        float dcOut[numCells];
        float bodyLp[numCells];
        float toneLp[numCells];
        float envelope[numCells];
    };

    /** The per-sample values that every cell reads, gathered once per call. */
    struct CellConstants
    {
        DriveLaw law;
        float sagEnvelope;
        bool biasOn;
        float emphasisCoeff, bodyCoeff, toneCoeff, dcPole, attackCoeff, releaseCoeff;
    };

    CellConstants currentConstants() const noexcept;
    inline float processCell (CellStates& states, int cell, const CellConstants& constants,
                              float x) const noexcept;
    void updateWalks() noexcept;

    double sampleRate = 44100.0;

    // Coefficients, the same for every cell.
    float emphasisCoeff = 0.0f;
    float bodyCoeff = 0.0f;
    float toneCoeff = 0.0f;
    float dcPole = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;

    // Per-cell asymmetry and its slow random walk.
    float bias[numCells]{};
    float walk[numCells]{};
    float releaseScale[numCells]{};
    uint32_t noiseState[numCells]{};

    CellStates parityStates[2]{};

    DriveLaw law;
    float sagEnvelope = 0.0f;
    float driveTarget = 0.0f;
    float drive = 0.0f;
    float driveCoeff = 0.0f;
    int tickCount = 0;
};
