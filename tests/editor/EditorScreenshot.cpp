// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the README's screenshot: the editor at its real size with the
// "03. Angelic Cathedral" preset, its randomizers running for a second of audio
// so the knobs show their live positions. Usage: talvenorisco_editor_screenshot <out.png>

#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/ProcessorFixture.h"

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceGui;

    testing_helpers::RenderFixture fixture;
    auto& processor = fixture.processor;
    processor.setCurrentProgram (2);
    fixture.render (testing_helpers::makeNoise (2, 48000, 1), 512);

    auto editor = std::unique_ptr<TalvenoriscoAudioProcessorEditor> (
        dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()));
    editor->timerCallback();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const juce::File outputFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    outputFile.deleteFile();

    juce::FileOutputStream stream (outputFile);
    juce::PNGImageFormat png;

    if (!stream.openedOk() || !png.writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << outputFile.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
