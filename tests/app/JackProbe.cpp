// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK client for the standalone app's JACK test stage: it plays a sound
// file into the app's inputs and records what comes back from its outputs.
//
//   talvenorisco-jack-probe CLIENT_NAME INPUT.wav OUTPUT.wav TAIL_SECONDS
//
// It registers out_1, out_2 (played) and in_1, in_2 (recorded), prints
// "ready" once active, waits until the app's ports of the same numbers are
// connected to all four, lets half a second of silence pass, then plays the
// file from its first frame and records from that same cycle for the file's
// length plus the tail.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <jack/jack.h>
#include <sndfile.hh>

namespace
{
constexpr int numChannels = 2;

struct Probe
{
    jack_port_t* played[numChannels] = {};
    jack_port_t* recorded[numChannels] = {};

    std::vector<float> input;    // interleaved
    std::vector<float> captured; // interleaved, preallocated
    size_t inputFrames = 0;
    size_t capturedFrames = 0;

    std::atomic<int> xruns{0}; // while playing or recording
    std::atomic<bool> playing{false};
    std::atomic<bool> done{false};
    size_t position = 0; // frames since playing began; audio thread only
};

int process (jack_nframes_t numFrames, void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);
    const bool playing = probe.playing && !probe.done;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (probe.played[channel], numFrames));
        const auto* in =
            static_cast<const float*> (jack_port_get_buffer (probe.recorded[channel], numFrames));

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            const auto frame = probe.position + i;
            out[i] = playing && frame < probe.inputFrames ? probe.input[frame * numChannels + (size_t)channel]
                                                          : 0.0f;

            if (playing && frame < probe.capturedFrames)
                probe.captured[frame * numChannels + (size_t)channel] = in[i];
        }
    }

    if (playing)
    {
        probe.position += numFrames;

        if (probe.position >= probe.capturedFrames)
            probe.done = true;
    }

    return 0;
}

/** Whether each port is wired to the app's port of the same number:
    out_N to Talvenorisco:in_N and Talvenorisco:out_N to in_N. */
bool connectedToTheApp (jack_client_t* client, const Probe& probe)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto number = std::to_string (channel + 1);
        const auto appInput = "Talvenorisco:in_" + number;
        const auto appOutput = "Talvenorisco:out_" + number;

        if (jack_port_by_name (client, appInput.c_str()) == nullptr ||
            jack_port_by_name (client, appOutput.c_str()) == nullptr ||
            !jack_port_connected_to (probe.played[channel], appInput.c_str()) ||
            !jack_port_connected_to (probe.recorded[channel], appOutput.c_str()))
            return false;
    }

    return true;
}

int countXrun (void* arg)
{
    auto& probe = *static_cast<Probe*> (arg);

    if (probe.playing && !probe.done)
        ++probe.xruns;

    return 0;
}

bool waitFor (const std::atomic<bool>& flag, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

    while (!flag && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return flag;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "talvenorisco-jack-probe: %s\n", message.c_str());
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        return fail ("usage: talvenorisco-jack-probe CLIENT_NAME INPUT.wav OUTPUT.wav TAIL_SECONDS");

    SndfileHandle inputFile (argv[2]);

    if (inputFile.error() != 0 || inputFile.channels() != numChannels)
        return fail (std::string ("cannot read a stereo file from ") + argv[2]);

    Probe probe;
    probe.inputFrames = (size_t)inputFile.frames();
    probe.input.resize (probe.inputFrames * numChannels);
    inputFile.readf (probe.input.data(), (sf_count_t)probe.inputFrames);
    probe.capturedFrames = probe.inputFrames + (size_t)(std::stod (argv[4]) * inputFile.samplerate());
    probe.captured.assign (probe.capturedFrames * numChannels, 0.0f);

    jack_status_t status{};
    auto* client = jack_client_open (argv[1], JackNoStartServer, &status);

    if (client == nullptr)
        return fail ("cannot connect to the JACK server");

    if ((int)jack_get_sample_rate (client) != inputFile.samplerate())
        return fail ("the server runs at " + std::to_string (jack_get_sample_rate (client)) +
                     " Hz, the file at " + std::to_string (inputFile.samplerate()) + " Hz");

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto number = std::to_string (channel + 1);
        probe.played[channel] = jack_port_register (client, ("out_" + number).c_str(),
                                                    JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        probe.recorded[channel] = jack_port_register (client, ("in_" + number).c_str(),
                                                      JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }

    jack_set_process_callback (client, process, &probe);
    jack_set_xrun_callback (client, countXrun, &probe);

    if (jack_activate (client) != 0)
        return fail ("cannot activate the client");

    std::printf ("ready\n");
    std::fflush (stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (!connectedToTheApp (client, probe) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    if (!connectedToTheApp (client, probe))
        return fail ("the app's ports Talvenorisco:in_1, in_2, out_1, out_2 were not connected within 20 s");

    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    probe.playing = true;

    if (!waitFor (probe.done, 10.0 + (double)probe.capturedFrames / inputFile.samplerate()))
        return fail ("the recording did not finish");

    jack_deactivate (client);
    jack_client_close (client);

    SndfileHandle outputFile (argv[3], SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_FLOAT, numChannels,
                              inputFile.samplerate());

    if (outputFile.error() != 0 ||
        outputFile.writef (probe.captured.data(), (sf_count_t)probe.capturedFrames) !=
            (sf_count_t)probe.capturedFrames)
        return fail (std::string ("cannot write ") + argv[3]);

    std::printf ("recorded %zu frames, %d xruns\n", probe.capturedFrames, probe.xruns.load());
    return 0;
}
