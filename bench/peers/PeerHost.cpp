// SPDX-License-Identifier: GPL-3.0-or-later
// A small offline host for one LV2 or LADSPA plugin, for measuring reverbs side
// by side: it renders the benchmark's burst signal (48 kHz stereo, blocks of
// 512) through the plugin after one untimed second of silence, times only the
// block loop with the process CPU clock, and prints one RESULT line. Under
// valgrind --tool=callgrind --instr-atstart=no only the block loop is counted.
//
// Usage: peer_host [--seconds S] [--set KEY=VALUE]... [--preset URI] TARGET
//        peer_host --list-presets lv2:URI
// TARGET: lv2:URI (found on LV2_PATH), ladspa:LIBRARY.so:LABEL (found on
// LADSPA_PATH) or passthrough (the host alone, copying input to output).
// --set sets an input control port: LV2 by symbol, LADSPA by port name.
// --preset restores an LV2 preset's state before the plugin is activated.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <ladspa.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <strings.h>
#include <valgrind/callgrind.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "OutputDigest.h"
#include "TestSignal.h"

namespace
{
// The frame count of one process call. The vectors in StereoBuffers, the LV2 block length options
// and the loops in run all take their size from it, and framesFor rounds the signal up to a
// multiple of it, so a plugin is never handed a partial block.
constexpr int blockSize = bench_signal::blockSize;

// Holds the --set values and remembers which of them a plugin asked for. The plugin constructors
// call valueFor once for each input control port, and checkAllApplied then finds the keys that
// matched nothing.
struct Settings
{
    std::map<std::string, float> values; // KEY=VALUE from the command line
    std::map<std::string, bool> applied;

    /** The value set for key, or fallback; marks the key as applied. */
    float valueFor (const std::string& key, float fallback)
    {
        // The comparison ignores case, while the map keeps "Size" and "size" as separate entries.
        // If both are given, the first in map order answers each lookup and the other stays
        // unapplied, so checkAllApplied ends the run.
        for (const auto& [name, value] : values)
        {
            if (strcasecmp (name.c_str(), key.c_str()) == 0)
            {
                applied[name] = true;
                return value;
            }
        }

        return fallback;
    }

    // Meaningful only after the plugin is constructed, since that is when keys get marked. It
    // turns a misspelt key into an error instead of a measurement at default settings. With
    // passthrough nothing asks for a value, so --set of any kind is refused.
    void checkAllApplied() const
    {
        for (const auto& entry : values)
            if (applied.count (entry.first) == 0)
                throw std::runtime_error ("the plugin has no input control named " + entry.first);
    }
};

/** Stereo host buffers the plugin's audio ports connect to: inputs take left,
    right, left, ...; the first two outputs are kept (a mono output feeds both). */
struct StereoBuffers
{
    std::vector<float> input[2]{std::vector<float> (blockSize), std::vector<float> (blockSize)};
    std::vector<std::vector<float>> outputs, spares;
    int numInputs = 0;

    // Ports alternate between two shared buffers: a mono plugin hears only the left channel, and
    // with four inputs the first and third port read the same memory.
    float* nextInput() { return input[numInputs++ % 2].data(); }
    // The returned pointer stays good when a later call makes the outer vector grow, because the
    // inner vectors are moved and keep their heap storage. Resizing an inner vector after its port
    // is connected would leave the plugin writing to freed memory.
    float* nextOutput() { return outputs.emplace_back (blockSize).data(); }

    /** A silent buffer for a port the benchmark does not use. */
    float* spare() { return spares.emplace_back (blockSize).data(); }

    void load (const float* left, const float* right)
    {
        std::copy_n (left, blockSize, input[0].data());
        std::copy_n (right, blockSize, input[1].data());
    }

    // Needs at least one output, which both connectPorts methods ensure by throwing when there is
    // none. With one output the index is min(1, 0) = 0, so the right channel repeats the left;
    // with two or more it is 1, and further outputs are dropped.
    void store (float* left, float* right) const
    {
        std::copy_n (outputs.front().data(), blockSize, left);
        std::copy_n (outputs[std::min<size_t> (1, outputs.size() - 1)].data(), blockSize, right);
    }
};

// What run needs from each kind of target. The virtual destructor matters because run owns the
// plugin through a unique_ptr to this base, and the derived destructors are what shut the real
// plugin down.
class Plugin
{
public:
    virtual ~Plugin() = default;
    // Each pointer must cover blockSize frames. The warm-up in run passes the same buffer for both
    // outputs, so an implementation must not rely on outLeft and outRight being distinct.
    virtual void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight) = 0;
};

class Passthrough : public Plugin
{
public:
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight) override
    {
        std::copy_n (inLeft, blockSize, outLeft);
        std::copy_n (inRight, blockSize, outRight);
    }
};

//==============================================================================
class LadspaPlugin : public Plugin
{
public:
    // The order is fixed by the LADSPA life cycle: ports can be connected only on an instance, and
    // they are connected before activate and the first run. Settings are consumed during
    // construction, so process does no lookups.
    LadspaPlugin (const std::string& spec, Settings& settings)
    {
        // Splitting at the last colon leaves any earlier colon in the library part:
        // "reverb.so:plate" gives the library "reverb.so" and the label "plate".
        const auto colon = spec.rfind (':');

        if (colon == std::string::npos)
            throw std::runtime_error ("a LADSPA target is ladspa:LIBRARY.so:LABEL");

        descriptor = findDescriptor (openLibrary (spec.substr (0, colon)), spec.substr (colon + 1));
        handle = descriptor->instantiate (descriptor, (unsigned long)bench_signal::sampleRate);

        if (handle == nullptr)
            throw std::runtime_error ("the LADSPA plugin did not instantiate");

        connectPorts (settings);

        if (descriptor->activate != nullptr)
            descriptor->activate (handle);
    }

    ~LadspaPlugin() override
    {
        if (descriptor->deactivate != nullptr)
            descriptor->deactivate (handle);

        descriptor->cleanup (handle);
    }

    // The port pointers were handed over once in connectPorts, so a block needs only a copy into
    // the fixed buffers, the run and a copy out. Both copies are part of the timed cost, and
    // passthrough shows roughly what such copying costs alone.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight) override
    {
        buffers.load (inLeft, inRight);
        descriptor->run (handle, blockSize);
        buffers.store (outLeft, outRight);
    }

private:
    /** Opens the library from the folders of LADSPA_PATH (the system's when unset).
        It stays loaded: some plugins register exit handlers. */
    static void* openLibrary (const std::string& name)
    {
        const char* searchPath = std::getenv ("LADSPA_PATH");
        std::string folders = searchPath != nullptr ? searchPath : "/usr/local/lib/ladspa:/usr/lib/ladspa";

        // Walks the colon-separated list. For "a:b", of size 3, start takes the values 0 and 2 and
        // then 4, which ends the loop. find returns npos for the last folder, and min turns that
        // into the end of the string.
        for (size_t start = 0; start <= folders.size();)
        {
            const auto end = std::min (folders.find (':', start), folders.size());

            // RTLD_NOW resolves the library's undefined functions here, so symbol binding does not
            // fall into the timed loop.
            if (void* library = dlopen ((folders.substr (start, end - start) + "/" + name).c_str(), RTLD_NOW))
                return library;

            start = end + 1;
        }

        throw std::runtime_error ("LADSPA library " + name + " not found on LADSPA_PATH");
    }

    static const LADSPA_Descriptor* findDescriptor (void* library, const std::string& label)
    {
        const auto descriptorAt = (LADSPA_Descriptor_Function)dlsym (library, "ladspa_descriptor");

        // Descriptors are numbered from 0 and a null one ends the list. A library without the
        // ladspa_descriptor symbol skips the loop altogether and ends in the same error as an
        // unknown label.
        for (unsigned long i = 0; descriptorAt != nullptr && descriptorAt (i) != nullptr; ++i)
            if (label == descriptorAt (i)->Label)
                return descriptorAt (i);

        throw std::runtime_error ("no LADSPA plugin labelled " + label);
    }

    /** The default a port's hints ask for, between its bounds. */
    static float defaultValue (const LADSPA_PortRangeHint& hint)
    {
        const auto hints = hint.HintDescriptor;
        // With the sample-rate hint the bounds are multiples of the rate: an upper bound of 0.5
        // becomes 24000 at 48 kHz. The fixed defaults 0, 1, 100 and 440 below are returned without
        // this scaling.
        const float scale = LADSPA_IS_HINT_SAMPLE_RATE (hints) ? (float)bench_signal::sampleRate : 1.0f;
        const float low = hint.LowerBound * scale, high = hint.UpperBound * scale;
        const auto between = [&] (float position)
        {
            // Interpolates between the logarithms of the bounds. For 20 to 20000 the middle
            // default is the geometric mean, about 632, where the linear formula below would give
            // 10010.
            if (LADSPA_IS_HINT_LOGARITHMIC (hints))
                return std::exp (std::log (low) * (1.0f - position) + std::log (high) * position);

            return low * (1.0f - position) + high * position;
        };

        switch (hints & LADSPA_HINT_DEFAULT_MASK)
        {
            case LADSPA_HINT_DEFAULT_MINIMUM:
                return low;
            case LADSPA_HINT_DEFAULT_LOW:
                return between (0.25f);
            case LADSPA_HINT_DEFAULT_MIDDLE:
                return between (0.5f);
            case LADSPA_HINT_DEFAULT_HIGH:
                return between (0.75f);
            case LADSPA_HINT_DEFAULT_MAXIMUM:
                return high;
            case LADSPA_HINT_DEFAULT_0:
                return 0.0f;
            case LADSPA_HINT_DEFAULT_1:
                return 1.0f;
            case LADSPA_HINT_DEFAULT_100:
                return 100.0f;
            case LADSPA_HINT_DEFAULT_440:
                return 440.0f;
            default: // no default given
                return LADSPA_IS_HINT_BOUNDED_BELOW (hints) ? low : 0.0f;
        }
    }

    void connectPorts (Settings& settings)
    {
        // Sized once, before any address is taken, because the plugin keeps pointers to the
        // elements. Growing this vector later would leave those pointers dangling. It is indexed
        // by port number, so the entries of audio ports are simply unused.
        controls.resize (descriptor->PortCount);

        for (unsigned long port = 0; port < descriptor->PortCount; ++port)
        {
            const auto kind = descriptor->PortDescriptors[port];
            const bool isInput = LADSPA_IS_PORT_INPUT (kind);

            if (LADSPA_IS_PORT_AUDIO (kind))
            {
                descriptor->connect_port (handle, port, isInput ? buffers.nextInput() : buffers.nextOutput());
                continue;
            }

            const float fallback = defaultValue (descriptor->PortRangeHints[port]);
            // Output controls get a cell too, since the plugin needs somewhere to write them. They
            // do not consult the settings, so --set with the name of an output control counts as
            // unapplied.
            controls[port] = isInput ? settings.valueFor (descriptor->PortNames[port], fallback) : fallback;
            descriptor->connect_port (handle, port, &controls[port]);
        }

        if (buffers.outputs.empty())
            throw std::runtime_error ("the LADSPA plugin has no audio output");
    }

    const LADSPA_Descriptor* descriptor = nullptr;
    LADSPA_Handle handle = nullptr;
    std::vector<float> controls;
    StereoBuffers buffers;
};

//==============================================================================
/** URIDs for the plugin: one number per URI, in the order asked. */
class UridMap
{
public:
    // Both structs carry a pointer to this object, which the plugin hands back to the static
    // callbacks. The map must therefore stay at one address for as long as a plugin can use it; a
    // copy would still refer to the original.
    LV2_URID_Map map{this, &UridMap::mapUri};
    LV2_URID_Unmap unmap{this, &UridMap::unmapUrid};

    LV2_URID operator() (const char* uri) { return mapUri (this, uri); }

private:
    // Looks the URI up and appends it if it is new. The identifier is the position plus one
    // because LV2 reserves 0 for "no URID": the first URI asked for gets 1, the second 2. Entries
    // are never removed or reordered, so an identifier keeps its meaning.
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        const auto found = std::find (self.uris.begin(), self.uris.end(), uri);

        if (found != self.uris.end())
            return (LV2_URID)(found - self.uris.begin() + 1);

        self.uris.emplace_back (uri);
        return (LV2_URID)self.uris.size();
    }

    static const char* unmapUrid (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        const auto& uris = static_cast<UridMap*> (handle)->uris;
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    std::vector<std::string> uris;
};

/** Owns a lilv node. */
struct Node
{
    // Freed by the destructor, so a Node must not be copied: two owners would free the same lilv
    // node twice.
    LilvNode* node;
    ~Node() { lilv_node_free (node); }
    operator const LilvNode*() const { return node; }
};

// Hosts one LV2 instance. The constructor builds the options and features, instantiates, connects
// the ports, restores the preset and activates; process then repeats the same steps for each
// block. The feature structs and the plugin's ports point into members of this object, so it must
// not be copied or moved.
class Lv2Plugin : public Plugin
{
public:
    Lv2Plugin (LilvWorld* worldToUse, const LilvPlugin* pluginToUse, Settings& settings,
               const std::string& presetUri)
        : world (worldToUse)
        , plugin (pluginToUse)
    {
        const LV2_URID floatType = urids (LV2_ATOM__Float), intType = urids (LV2_ATOM__Int);
        // Each option stores the address of a member, not its value, so those members must outlive
        // the instance. One size serves all of them because float and int32_t are both 4 bytes.
        // The list ends with an entry whose key is 0.
        const auto option = [&] (const char* key, LV2_URID type, const void* value)
        { return LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, urids (key), sizeof (int32_t), type, value}; };
        options = {option (LV2_PARAMETERS__sampleRate, floatType, &sampleRate),
                   option (LV2_BUF_SIZE__minBlockLength, intType, &blockLength),
                   option (LV2_BUF_SIZE__maxBlockLength, intType, &blockLength),
                   option (LV2_BUF_SIZE__nominalBlockLength, intType, &blockLength),
                   option (LV2_BUF_SIZE__sequenceSize, intType, &sequenceBytes),
                   {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        features = {{LV2_URID__map, &urids.map},
                    {LV2_URID__unmap, &urids.unmap},
                    {LV2_OPTIONS__options, options.data()},
                    {LV2_WORKER__schedule, &schedule},
                    {LV2_BUF_SIZE__boundedBlockLength, nullptr},
                    {LV2_BUF_SIZE__fixedBlockLength, nullptr},
                    {LV2_BUF_SIZE__powerOf2BlockLength, nullptr}};

        // Takes the addresses of elements in features, so that vector must not grow after this
        // loop. The null pointer appended next marks the end of the list for the plugin.
        for (auto& feature : features)
            featureList.push_back (&feature);

        featureList.push_back (nullptr);
        checkRequiredFeatures();

        instance = lilv_plugin_instantiate (plugin, bench_signal::sampleRate, featureList.data());

        if (instance == nullptr)
            throw std::runtime_error ("the LV2 plugin did not instantiate");

        // Null when the plugin has no worker extension. Until this assignment scheduleWork answers
        // with an error, so work can be scheduled only once instantiation has returned.
        worker = static_cast<const LV2_Worker_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
        connectPorts (settings);

        // Must follow connectPorts, which fills the controlIndex and controls that setPortValue
        // writes to. As it comes after the settings were applied, a value in the preset replaces
        // one given with --set for the same port.
        if (!presetUri.empty())
            restorePreset (presetUri);

        lilv_instance_activate (instance);
    }

    ~Lv2Plugin() override
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    // The event ports are reset before the run because the plugin overwrote its output sequences
    // in the previous block. Worker responses follow the run, so everything a plugin does for a
    // block, scheduled work included, falls inside the timed call.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight) override
    {
        buffers.load (inLeft, inRight);
        resetEventPorts();
        lilv_instance_run (instance, blockSize);
        deliverWorkResponses();
        buffers.store (outLeft, outRight);
    }

private:
    void checkRequiredFeatures() const
    {
        LilvNodes* required = lilv_plugin_get_required_features (plugin);

        LILV_FOREACH (nodes, i, required)
        {
            // A copy, because the error message below still needs the text after the node list has
            // been freed.
            const std::string uri = lilv_node_as_uri (lilv_nodes_get (required, i));
            const bool provided =
                std::any_of (features.begin(), features.end(),
                             [&] (const LV2_Feature& feature) { return uri == feature.URI; });

            // These two are accepted although the feature list does not carry them: they describe
            // how the host runs the plugin and have no data to pass.
            if (!provided && uri != LV2_CORE__isLive && uri != LV2_CORE__hardRTCapable)
            {
                lilv_nodes_free (required);
                throw std::runtime_error ("the LV2 plugin requires " + uri + ", which this host lacks");
            }
        }

        lilv_nodes_free (required);
    }

    void connectPorts (Settings& settings)
    {
        const Node audio{lilv_new_uri (world, LV2_CORE__AudioPort)},
            control{lilv_new_uri (world, LV2_CORE__ControlPort)},
            input{lilv_new_uri (world, LV2_CORE__InputPort)}, atom{lilv_new_uri (world, LV2_ATOM__AtomPort)},
            cv{lilv_new_uri (world, LV2_CORE__CVPort)};
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> minimum (numPorts), defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, minimum.data(), nullptr, defaults.data());
        // As with LADSPA, the plugin keeps pointers to these elements, so the size is settled
        // before the first connection and must not change afterwards.
        controls.resize (numPorts);
        eventBuffers.reserve (numPorts);

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, input);
            void* buffer = nullptr;

            if (lilv_port_is_a (plugin, port, audio))
            {
                buffer = isInput ? buffers.nextInput() : buffers.nextOutput();
            }
            else if (lilv_port_is_a (plugin, port, control))
            {
                // lilv reports a range value that the plugin does not state as NaN. The fallback
                // is then the port's default, else its minimum, else 0.
                const float fallback = !std::isnan (defaults[index])  ? defaults[index]
                                       : !std::isnan (minimum[index]) ? minimum[index]
                                                                      : 0.0f;
                const char* symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                controls[index] = isInput ? settings.valueFor (symbol, fallback) : fallback;
                controlIndex[symbol] = index;
                buffer = &controls[index];
            }
            else if (lilv_port_is_a (plugin, port, atom))
            {
                // The memory is counted in 64-bit words to give the sequence its alignment: 65536
                // bytes make 8192 words. An output header announces 65536 - 8 = 65528 bytes, the
                // room left after the atom header; an input header announces only the 8-byte
                // sequence body, meaning no events.
                std::vector<uint64_t> memory ((size_t)sequenceBytes / sizeof (uint64_t));
                const auto header =
                    isInput ? LV2_Atom{sizeof (LV2_Atom_Sequence_Body), urids (LV2_ATOM__Sequence)}
                            : LV2_Atom{(uint32_t)(memory.size() * sizeof (uint64_t) - sizeof (LV2_Atom)),
                                       urids (LV2_ATOM__Chunk)};
                // The header has to be computed before this line, since it reads memory.size() and
                // the move empties memory. The heap block itself moves along unchanged, so the
                // address taken next is the one the plugin will use.
                eventBuffers.push_back ({std::move (memory), header, isInput});
                buffer = eventBuffers.back().memory.data();
            }
            else if (lilv_port_is_a (plugin, port, cv))
            {
                buffer = buffers.spare();
            }

            // A port of none of the four types above is connected to null.
            lilv_instance_connect_port (instance, index, buffer);
        }

        if (buffers.outputs.empty())
            throw std::runtime_error ("the LV2 plugin has no audio output");
    }

    void restorePreset (const std::string& presetUri)
    {
        const Node preset{lilv_new_uri (world, presetUri.c_str())};
        // Loads the preset's own data file into the world; without it the state built next could
        // lack the port values and properties stored there.
        lilv_world_load_resource (world, preset);
        LilvState* state = lilv_state_new_from_world (world, &urids.map, preset);

        if (state == nullptr)
            throw std::runtime_error ("no LV2 preset " + presetUri);

        // Port values come back one at a time through setPortValue, while any other state goes to
        // the plugin's own state interface, which receives the same features as at instantiation.
        lilv_state_restore (state, instance, &Lv2Plugin::setPortValue, this, 0, featureList.data());
        lilv_state_free (state);
    }

    /** A port value that a preset stores. */
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
    {
        auto& host = *static_cast<Lv2Plugin*> (self);
        const auto found = host.controlIndex.find (symbol);

        // Symbols the plugin does not have and values that are not 4 bytes wide are ignored. After
        // this check both branches below can read exactly four bytes; a 4-byte value of any other
        // type leaves the control as it was.
        if (found == host.controlIndex.end() || size != sizeof (float))
            return;

        auto& control = host.controls[found->second];

        if (type == host.urids (LV2_ATOM__Float))
            std::memcpy (&control, value, sizeof (float));
        else if (type == host.urids (LV2_ATOM__Int))
            control = (float)*static_cast<const int32_t*> (value);
    }

    /** Input sequences empty, output sequences with their whole capacity, before each run. */
    void resetEventPorts()
    {
        for (auto& buffer : eventBuffers)
        {
            auto& sequence = *reinterpret_cast<LV2_Atom_Sequence*> (buffer.memory.data());
            sequence.atom = buffer.header;

            // Unit 0 and padding 0. Only inputs need a body: for an output the header alone tells
            // the plugin how much room it may fill.
            if (buffer.isInput)
                sequence.body = {0, 0};
        }
    }

    // The worker runs its work at once, inside schedule_work; the responses
    // reach the plugin after the run, as from a worker thread.
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle self, uint32_t size, const void* data)
    {
        auto& host = *static_cast<Lv2Plugin*> (self);

        if (host.worker == nullptr || host.worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;

        return host.worker->work (lilv_instance_get_handle (host.instance), &Lv2Plugin::respond, self, size,
                                  data);
    }

    // Called by the plugin from inside its work function. The bytes are copied because they need
    // only be valid during this call, while delivery waits until run has returned.
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle self, uint32_t size, const void* data)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        static_cast<Lv2Plugin*> (self)->responses.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    void deliverWorkResponses()
    {
        if (worker == nullptr)
            return;

        // The queue is emptied before delivery. If a work_response schedules more work, its
        // responses land in the fresh queue and wait for the next block, instead of growing the
        // vector being iterated.
        const auto pending = std::move (responses);
        responses.clear();

        for (const auto& response : pending)
            if (worker->work_response != nullptr)
                worker->work_response (lilv_instance_get_handle (instance), (uint32_t)response.size(),
                                       response.data());

        // Comes after the responses and is called even when there were none, as it marks the end
        // of the whole run cycle. The function is optional, hence the check.
        if (worker->end_run != nullptr)
            worker->end_run (lilv_instance_get_handle (instance));
    }

    struct EventBuffer
    {
        std::vector<uint64_t> memory; // an atom sequence, 64-bit aligned
        LV2_Atom header;              // its header before each run, mapped once: no lookup while timed
        bool isInput;
    };

    LilvWorld* world;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    UridMap urids;
    float sampleRate = (float)bench_signal::sampleRate;
    int32_t blockLength = blockSize, sequenceBytes = 65536;
    std::vector<LV2_Options_Option> options;
    LV2_Worker_Schedule schedule{this, &Lv2Plugin::scheduleWork};
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<uint8_t>> responses;
    std::vector<float> controls;
    // Port symbol to port index, filled by connectPorts so that setPortValue can find the cell a
    // preset value belongs to.
    std::map<std::string, uint32_t> controlIndex;
    std::vector<EventBuffer> eventBuffers;
    StereoBuffers buffers;
};

/** The LV2 plugins on LV2_PATH, and the one a target names. */
class Lv2World
{
public:
    Lv2World() { lilv_world_load_all (world); }
    ~Lv2World() { lilv_world_free (world); }

    LilvWorld* get() const { return world; }

    // The returned plugin belongs to the world and must not be used after this object is gone. An
    // unknown URI throws, so callers never see null.
    const LilvPlugin* find (const std::string& uri) const
    {
        const Node node{lilv_new_uri (world, uri.c_str())};
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);

        if (plugin == nullptr)
            throw std::runtime_error ("no LV2 plugin " + uri + " on LV2_PATH");

        return plugin;
    }

    /** Prints "URI<tab>label" for every preset of the plugin, in the order of their labels. */
    void listPresets (const std::string& uri) const
    {
        const Node presetClass{lilv_new_uri (world, LV2_PRESETS__Preset)},
            labelProperty{lilv_new_uri (world, LILV_NS_RDFS "label")};
        LilvNodes* presets = lilv_plugin_get_related (find (uri), presetClass);
        std::vector<std::pair<std::string, std::string>> labelled;

        LILV_FOREACH (nodes, i, presets)
        {
            const auto* preset = lilv_nodes_get (presets, i);
            // The preset's label may sit in a file that is not loaded yet, so this has to come
            // before the query. A preset without a label is listed with an empty one.
            lilv_world_load_resource (world, preset);
            LilvNode* label = lilv_world_get (world, preset, labelProperty, nullptr);
            labelled.emplace_back (label != nullptr ? lilv_node_as_string (label) : "",
                                   lilv_node_as_uri (preset));
            lilv_node_free (label);
        }

        lilv_nodes_free (presets);
        // Pairs compare by label first and then by URI, so presets sharing a label still print in
        // a stable order.
        std::sort (labelled.begin(), labelled.end());

        for (const auto& [label, presetUri] : labelled)
            std::printf ("%s\t%s\n", presetUri.c_str(), label.c_str());
    }

private:
    LilvWorld* world = lilv_world_new();
};

//==============================================================================
struct Options
{
    double seconds = 60.0;
    std::string target, presetUri;
    bool listPresets = false;
    Settings settings;
};

// A flag whose value is missing fails its hasValue test, falls through to the last branch and gets
// the usage error, as does a second target. Options may come before or after the target.
Options parseOptions (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;

        if (argument == "--seconds" && hasValue)
            options.seconds = std::atof (argv[++i]);
        else if (argument == "--preset" && hasValue)
            options.presetUri = argv[++i];
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--set" && hasValue)
        {
            const std::string setting = argv[++i];
            const auto equals = setting.find ('=');
            char* end = nullptr;
            const float value = equals != std::string::npos ? std::strtof (&setting[equals + 1], &end) : 0.0f;

            // end stays null without an equals sign, equals the start when no number follows
            // ("size="), and stops at leftover text ("size=1x"). Only a number that reaches the
            // end of the string passes. A key given twice keeps its last value.
            if (end == nullptr || end == &setting[equals + 1] || *end != '\0')
                throw std::runtime_error ("--set takes KEY=VALUE with a number, not " + setting);

            options.settings.values[setting.substr (0, equals)] = value;
        }
        else if (options.target.empty() && argument.rfind ("--", 0) != 0)
            options.target = argument;
        else
            throw std::runtime_error ("usage: peer_host [--seconds S] [--set KEY=VALUE]... [--preset URI] "
                                      "lv2:URI|ladspa:LIBRARY.so:LABEL|passthrough");
    }

    if (options.target.empty())
        throw std::runtime_error ("no plugin given");

    return options;
}

// Counts CPU time of all threads in the process, so work a plugin moves to helper threads is
// included and time spent waiting is not.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + 1.0e-9 * (double)now.tv_nsec;
}

/** Output energy, overall and where the input is silent (the tail), and whether every sample is finite. */
struct Levels
{
    double energy = 0.0, tailEnergy = 0.0;
    size_t samples = 0, tailSamples = 0;
    bool finite = true;

    // Ten times the logarithm of the mean square: a sum of 2 over 200 samples is 0.01, or -20 dB.
    // A zero sum returns -999, which also avoids dividing by a zero count.
    static double decibels (double sum, size_t count)
    {
        return sum > 0.0 ? 10.0 * std::log10 (sum / (double)count) : -999.0;
    }
};

Levels measure (const std::vector<float>& inLeft, const std::vector<float>& inRight,
                const std::vector<float>& outLeft, const std::vector<float>& outRight)
{
    Levels levels;

    for (size_t i = 0; i < outLeft.size(); ++i)
    {
        // A frame with a NaN or infinity in either channel is left out of both sums and counts, as
        // one such value would spoil the totals. The flag alone reports it, and run turns it into
        // the exit status.
        if (!std::isfinite (outLeft[i]) || !std::isfinite (outRight[i]))
        {
            levels.finite = false;
            continue;
        }

        const double energy = (double)outLeft[i] * outLeft[i] + (double)outRight[i] * outRight[i];
        levels.energy += energy;
        levels.samples += 2;

        if (inLeft[i] == 0.0f && inRight[i] == 0.0f) // the tail: output where the input is silent
        {
            levels.tailEnergy += energy;
            levels.tailSamples += 2;
        }
    }

    return levels;
}

std::unique_ptr<Plugin> load (Options& options, const Lv2World& lv2)
{
    auto& settings = options.settings;
    const auto& target = options.target;

    if (target == "passthrough")
        return std::make_unique<Passthrough>();

    // Only the prefix is removed, so colons in the remainder survive: "ladspa:reverb.so:plate"
    // passes on "reverb.so:plate".
    if (target.rfind ("ladspa:", 0) == 0)
        return std::make_unique<LadspaPlugin> (target.substr (7), settings);

    if (target.rfind ("lv2:", 0) == 0)
        return std::make_unique<Lv2Plugin> (lv2.get(), lv2.find (target.substr (4)), settings,
                                            options.presetUri);

    throw std::runtime_error ("unknown plugin " + target);
}

int run (int argc, char** argv)
{
    auto options = parseOptions (argc, argv);
    // Declared before the plugin so that it is destroyed after it; an LV2 instance refers to data
    // this world owns.
    const Lv2World lv2;

    if (options.listPresets)
    {
        // Drops everything up to the first colon. If there is none, npos + 1 wraps to 0 and the
        // whole target is taken as the URI.
        lv2.listPresets (options.target.substr (options.target.find (':') + 1));
        return 0;
    }

    const auto plugin = load (options, lv2);
    options.settings.checkAllApplied();

    std::vector<float> inLeft, inRight;
    bench_signal::makeBursts (inLeft, inRight, bench_signal::framesFor (options.seconds));
    std::vector<float> outLeft (inLeft.size()), outRight (inRight.size());

#if defined(__x86_64__) || defined(__i386__)
    // As a DAW's audio thread: denormals flushed to zero (FTZ and DAZ).
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif

    // One second of silence, untimed: first-touch page faults and lazy set-up.
    const std::vector<float> silence (blockSize);
    std::vector<float> scratch (blockSize);

    // 48000 / 512 in integers is 93 blocks, or 0.992 s. The plugin is not reset afterwards, so the
    // timed loop continues from the state this leaves.
    for (int block = 0; block < (int)bench_signal::sampleRate / blockSize; ++block)
        plugin->process (silence.data(), silence.data(), scratch.data(), scratch.data());

    const double start = processCpuSeconds();
    CALLGRIND_START_INSTRUMENTATION;

    // Each offset has a full block behind it because framesFor rounded up: 1 s asks for 48000
    // frames and gets 94 blocks, 48128 frames.
    for (size_t offset = 0; offset < inLeft.size(); offset += blockSize)
        plugin->process (&inLeft[offset], &inRight[offset], &outLeft[offset], &outRight[offset]);

    CALLGRIND_STOP_INSTRUMENTATION;
    const double cpuSeconds = processCpuSeconds() - start;

    // Digest and levels are computed after the clock has stopped, so checking the output adds
    // nothing to cpu_s. Both channels enter one digest, left first.
    auto digest = output_digest::start;
    output_digest::add (digest, outLeft.data(), outLeft.size());
    output_digest::add (digest, outRight.data(), outRight.size());
    const auto levels = measure (inLeft, inRight, outLeft, outRight);

    std::printf (
        "RESULT frames=%zu audio_s=%.6f cpu_s=%.6f finite=%d out_db=%.2f tail_db=%.2f digest=%016llx\n",
        inLeft.size(), (double)inLeft.size() / bench_signal::sampleRate, cpuSeconds, levels.finite ? 1 : 0,
        Levels::decibels (levels.energy, levels.samples),
        Levels::decibels (levels.tailEnergy, levels.tailSamples), (unsigned long long)digest);
    // Status 1 means the run completed but produced a non-finite sample; main returns 2 when an
    // exception prevented a result.
    return levels.finite ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        return run (argc, argv);
    }
    catch (const std::exception& error)
    {
        std::fprintf (stderr, "peer_host: %s\n", error.what());
        return 2;
    }
}
