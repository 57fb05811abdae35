// SPDX-License-Identifier: GPL-3.0-or-later
// What an LV2 host learns of the plugin's parameter values. The framework's LV2
// wrapper has no control port per parameter: it tells the host a parameter's
// value in a patch:Set message on its notify port. This host finds the built
// bundle through lilv, as LV2 hosts do, runs it block by block with the
// features the wrapper requires, and reads those messages after each block.

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

namespace
{
constexpr uint32_t blockSize = 256;
constexpr float sampleRate = 48000.0f;
constexpr size_t atomBufferBytes = 65536;
const std::string pluginUri = TALVENORISCO_LV2_URI;

using Values = std::map<std::string, float>;

/** The host's URI to number map, handed to the plugin as urid:map and urid:unmap. */
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);

        if (found != ids.end())
            return found->second;

        uris.emplace_back (uri);
        return ids[uri] = (LV2_URID)uris.size();
    }

    const char* unmap (LV2_URID id) const
    {
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature{this, [] (LV2_URID_Map_Handle h, const char* uri)
                            { return static_cast<UridMap*> (h)->map (uri); }};
    LV2_URID_Unmap unmapFeature{this, [] (LV2_URID_Unmap_Handle h, LV2_URID id)
                                { return static_cast<UridMap*> (h)->unmap (id); }};

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/** One instance of the plugin with every port connected, run on silence. */
class Lv2Host
{
public:
    Lv2Host()
    {
        LilvNode* path = lilv_new_string (world.get(), TALVENORISCO_LV2_DIRECTORY);
        lilv_world_set_option (world.get(), LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world.get());

        LilvNode* uri = lilv_new_uri (world.get(), pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri);
        lilv_node_free (uri);

        if (plugin == nullptr)
            throw std::runtime_error ("no plugin " + pluginUri + " in " TALVENORISCO_LV2_DIRECTORY);

        instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());

        if (instance == nullptr)
            throw std::runtime_error ("the plugin refused to instantiate");

        connectPorts();
        lilv_instance_activate (instance);
    }

    ~Lv2Host()
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    /** Runs one block, after sending the queued parameter changes, and returns
        the values the plugin reported in it, by parameter ID.
    */
    Values runBlock()
    {
        writeQueuedChanges();
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (notifyOut.data());
        out->atom.size = (uint32_t)(atomBufferBytes - sizeof (LV2_Atom)); // capacity for the plugin
        out->atom.type = urids.map (LV2_ATOM__Chunk);

        lilv_instance_run (instance, blockSize);
        return readReportedValues (out);
    }

    /** Queues a patch:Set for the next block, as a host's generic control does. */
    void queueChange (const std::string& id, float value) { queuedChanges[id] = value; }

    using StatePtr = std::unique_ptr<LilvState, decltype (&lilv_state_free)>;

    StatePtr saveState()
    {
        return {lilv_state_new_from_instance (plugin, instance, &urids.mapFeature, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, 0, features.data()),
                &lilv_state_free};
    }

    void restoreState (const LilvState& state)
    {
        lilv_state_restore (&state, instance, nullptr, nullptr, 0, features.data());
    }

    /** Applies one of the bundle's presets, found by its label, as a host's preset menu does. */
    void loadPreset (const std::string& label)
    {
        LilvNode* presetClass = lilv_new_uri (world.get(), LV2_PRESETS__Preset);
        LilvNode* labelPredicate = lilv_new_uri (world.get(), LILV_NS_RDFS "label");
        LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
        bool found = false;

        LILV_FOREACH (nodes, i, presets)
        {
            const LilvNode* preset = lilv_nodes_get (presets, i);
            lilv_world_load_resource (world.get(), preset);
            LilvNode* presetLabel = lilv_world_get (world.get(), preset, labelPredicate, nullptr);

            if (presetLabel != nullptr && label == lilv_node_as_string (presetLabel))
            {
                StatePtr state{lilv_state_new_from_world (world.get(), &urids.mapFeature, preset),
                               &lilv_state_free};
                restoreState (*state);
                found = true;
            }

            lilv_node_free (presetLabel);
        }

        lilv_nodes_free (presets);
        lilv_node_free (labelPredicate);
        lilv_node_free (presetClass);

        if (!found)
            throw std::runtime_error ("no preset labelled " + label);
    }

    /** The parameters the bundle declares (patch:writable), with their lv2:default. */
    Values declaredDefaults()
    {
        LilvNode* writable = lilv_new_uri (world.get(), LV2_PATCH__writable);
        LilvNode* defaultPredicate = lilv_new_uri (world.get(), LV2_CORE__default);
        LilvNodes* parameters = lilv_plugin_get_value (plugin, writable);
        Values defaults;

        LILV_FOREACH (nodes, i, parameters)
        {
            const LilvNode* parameter = lilv_nodes_get (parameters, i);
            LilvNode* value = lilv_world_get (world.get(), parameter, defaultPredicate, nullptr);
            defaults[idOf (lilv_node_as_uri (parameter))] = lilv_node_as_float (value);
            lilv_node_free (value);
        }

        lilv_nodes_free (parameters);
        lilv_node_free (defaultPredicate);
        lilv_node_free (writable);
        return defaults;
    }

private:
    static std::string idOf (const std::string& parameterUri)
    {
        const auto prefix = pluginUri + ":";
        return parameterUri.compare (0, prefix.size(), prefix) == 0 ? parameterUri.substr (prefix.size())
                                                                    : parameterUri;
    }

    void connectPorts()
    {
        LilvNode* audioClass = lilv_new_uri (world.get(), LV2_CORE__AudioPort);
        LilvNode* controlClass = lilv_new_uri (world.get(), LV2_CORE__ControlPort);
        LilvNode* atomClass = lilv_new_uri (world.get(), LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world.get(), LV2_CORE__InputPort);
        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        controls.resize (numPorts);
        audio.resize (numPorts);

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                audio[index].assign (blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, audio[index].data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                lilv_instance_connect_port (instance, index, isInput ? controlIn.data() : notifyOut.data());
            }
        }

        for (auto* node : {audioClass, controlClass, atomClass, inputClass})
            lilv_node_free (node);
    }

    void writeQueuedChanges()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), atomBufferBytes);
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [id, value] : queuedChanges)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map ((pluginUri + ":" + id).c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }

        lv2_atom_forge_pop (&forge, &sequence);
        queuedChanges.clear();
    }

    Values readReportedValues (const LV2_Atom_Sequence* out)
    {
        Values reported;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != urids.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property,
                                 urids.map (LV2_PATCH__value), &value, 0);

            if (property != nullptr && property->type == urids.map (LV2_ATOM__URID) && value != nullptr &&
                value->type == urids.map (LV2_ATOM__Float))
                reported[idOf (urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))] =
                    reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }

        return reported;
    }

    UridMap urids;
    int32_t minBlock = 1, maxBlock = (int32_t)blockSize, sequenceSize = (int32_t)atomBufferBytes;
    float rate = sampleRate;
    std::vector<LV2_Options_Option> options{
        {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float),
         urids.map (LV2_ATOM__Float), &rate},
        {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
         urids.map (LV2_ATOM__Int), &minBlock},
        {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
         urids.map (LV2_ATOM__Int), &maxBlock},
        {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t),
         urids.map (LV2_ATOM__Int), &sequenceSize},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature mapFeature{LV2_URID__map, &urids.mapFeature};
    LV2_Feature unmapFeature{LV2_URID__unmap, &urids.unmapFeature};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
    LV2_Feature boundedBlockFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    std::vector<const LV2_Feature*> features{&mapFeature, &unmapFeature, &optionsFeature,
                                             &boundedBlockFeature, nullptr};

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world{lilv_world_new(), &lilv_world_free};
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<uint64_t> controlIn = std::vector<uint64_t> (atomBufferBytes / sizeof (uint64_t));
    std::vector<uint64_t> notifyOut = std::vector<uint64_t> (atomBufferBytes / sizeof (uint64_t));
    Values queuedChanges;
};

//==============================================================================
/** Something a host does between blocks, and the values it must then be told
    in the next block, where every parameter must be reported once.
*/
struct HostEvent
{
    const char* name;
    void (*happen) (Lv2Host&);
    Values (*expectedValues) (Lv2Host&);
};

void instantiate (Lv2Host&) {}

void restoreDefaultsAfterChanges (Lv2Host& host)
{
    host.runBlock();
    const auto defaults = host.saveState();
    host.queueChange ("SIZE", 5.0f);
    host.queueChange ("FREEZE", 1.0f);
    host.runBlock();
    host.restoreState (*defaults);
}

void loadAngelicCathedral (Lv2Host& host)
{
    host.runBlock();
    host.loadPreset ("03. Angelic Cathedral");
}

Values declaredDefaults (Lv2Host& host)
{
    return host.declaredDefaults();
}

Values someOfAngelicCathedral (Lv2Host&)
{
    return {{"PREDELAY", 42.0f},
            {"SIZE", 6.5f},
            {"HIGHCUT", 16000.0f},
            {"SHIMMER_PITCH_LOCK", 1.0f},
            {"SIZE_RND", 0.22f}};
}

void PrintTo (const HostEvent& event, std::ostream* stream)
{
    *stream << event.name;
}

class Lv2ParameterValues : public testing::TestWithParam<HostEvent>
{
};

TEST_P (Lv2ParameterValues, TheNextBlockReportsEveryParameterOnce)
{
    Lv2Host host;
    const auto declared = host.declaredDefaults();
    ASSERT_EQ (declared.size(), 28u);

    GetParam().happen (host);
    const auto reported = host.runBlock();

    for (const auto& [id, value] : declared)
        EXPECT_EQ (reported.count (id), 1u) << id << " was not reported";

    EXPECT_EQ (reported.size(), declared.size());

    for (const auto& [id, value] : GetParam().expectedValues (host))
    {
        ASSERT_EQ (reported.count (id), 1u) << id << " was expected but not reported";
        EXPECT_FLOAT_EQ (reported.at (id), value) << id;
    }

    EXPECT_TRUE (host.runBlock().empty()) << "a block with nothing changed reports nothing";
}

TEST (Lv2ParameterValues, AValueFromTheHostIsNotEchoed)
{
    Lv2Host host;
    host.runBlock();
    host.queueChange ("MIX", 0.25f);
    EXPECT_TRUE (host.runBlock().empty());
}

INSTANTIATE_TEST_SUITE_P (
    HostEvents, Lv2ParameterValues,
    testing::Values (HostEvent{"Instantiation", instantiate, declaredDefaults},
                     HostEvent{"StateRestore", restoreDefaultsAfterChanges, declaredDefaults},
                     HostEvent{"PresetChange", loadAngelicCathedral, someOfAngelicCathedral}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
