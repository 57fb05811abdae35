#include "ParameterLayout.h"

namespace
{
constexpr int versionHint = 1;

juce::ParameterID idOf (const char* id)
{
    return {id, versionHint};
}

// Built from (minimum, maximum, default): the framework gives interval 0.01 and skew 1.
std::unique_ptr<juce::AudioParameterFloat> simpleFloat (const char* id, const char* name, float minimum,
                                                        float maximum, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (idOf (id), name, minimum, maximum, defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> rangedFloat (const char* id, const char* name, float start,
                                                        float end, float interval, float skew,
                                                        float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        idOf (id), name, juce::NormalisableRange<float> (start, end, interval, skew, false), defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> toggle (const char* id, const char* name)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (id), name, false);
}

std::unique_ptr<juce::AudioParameterFloat> amount (const char* id, const char* name)
{
    return rangedFloat (id, name, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace P = ParamIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (simpleFloat (P::size, "Size", 0.1f, 20.0f, 1.0f),
                simpleFloat (P::mix, "Mix", 0.0f, 1.0f, 0.5f),
                simpleFloat (P::decay, "Decay", 0.1f, 0.99f, 0.5f),
                simpleFloat (P::mod, "Modulation", 0.0f, 5.0f, 2.0f),
                simpleFloat (P::diffusion, "Diffusion", 0.0f, 1.0f, 0.5f),
                simpleFloat (P::shimmerMix, "Shimmer Mix", 0.0f, 1.0f, 0.0f),
                rangedFloat (P::shimmerPitch, "Shimmer Shift", -12.0f, 12.0f, 0.01f, 1.0f, 12.0f),
                toggle (P::shimmerPitchLock, "Shimmer Pitch Lock"),
                simpleFloat (P::predelay, "Pre-Delay", 0.0f, 250.0f, 0.0f),
                simpleFloat (P::feedback, "Feedback", 0.0f, 1.2f, 0.8f),
                rangedFloat (P::lowCut, "Low Cut", 20.0f, 600.0f, 0.5f, 0.45f, 20.0f),
                rangedFloat (P::highCut, "High Cut", 800.0f, 18000.0f, 1.0f, 0.45f, 14000.0f),
                simpleFloat (P::warp, "Warp", 0.0f, 1.0f, 0.0f), toggle (P::freeze, "Freeze"),
                rangedFloat (P::outGain, "Output Gain", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f),
                toggle (P::reverse, "Reverse"));

    layout.add (amount (P::predelayRnd, "Pre-Delay Rnd"), amount (P::sizeRnd, "Size Rnd"),
                amount (P::decayRnd, "Decay Rnd"), amount (P::feedbackRnd, "Feedback Rnd"),
                amount (P::diffusionRnd, "Diffusion Rnd"), amount (P::mixRnd, "Mix Rnd"),
                amount (P::lowCutRnd, "Low Cut Rnd"), amount (P::highCutRnd, "High Cut Rnd"),
                amount (P::modRnd, "Mod Rnd"), amount (P::warpRnd, "Warp Rnd"),
                amount (P::shimmerMixRnd, "Shimmer Mix Rnd"),
                amount (P::shimmerPitchRnd, "Shimmer Pitch Rnd"));

    return layout;
}
