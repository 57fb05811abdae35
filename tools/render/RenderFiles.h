// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <juce_core/juce_core.h>

/* How the renderer touches the file system without ever losing a file: it
   reads only regular files, never writes over its own inputs or a folder,
   and writes all its outputs or none. Refusals stop the render through
   failWith with a message naming the path.
*/

/** Opens a regular file for reading and returns its descriptor, which the
    caller closes. Refuses, naming role ("INPUT", "--state"), a missing file,
    a folder, and FIFOs, devices and sockets, which could block or never end.
*/
int openRegularFileForReading (const juce::File& file, const juce::String& role);

/** Up to maxBytes + 1 bytes of a regular file (see openRegularFileForReading),
    so a caller can tell a file larger than maxBytes.
*/
juce::MemoryBlock readRegularFile (const juce::File& file, const juce::String& role, size_t maxBytes);

/** A file the render reads or writes, with the name the user knows it by. */
struct NamedPath
{
    juce::String role; // "INPUT", "OUTPUT", "--state", "--save-state"
    juce::File file;
};

/** Refuses outputs that would lose a file: an output that is an existing
    folder, one that is one of the inputs (the same file by device and inode,
    whatever its name), and two outputs naming the same file.
*/
void checkOutputPaths (const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs);

/** The files of one render, written all or nothing. Each goes first to a
    temporary file beside its target, created at once with a short name of its
    own; commit() renames them all into place. Until then the temporary files
    are removed when this is destroyed, and also when SIGINT, SIGTERM or SIGHUP
    ends the program. One at a time per program, on the main thread.
*/
class PendingOutputs
{
public:
    PendingOutputs();
    ~PendingOutputs();

    /** Creates the temporary file for target and returns it, to be written. */
    juce::File add (const juce::File& target);

    /** Renames every temporary file onto its target. If one rename fails, the
        targets renamed before it are removed again and the render fails.
    */
    void commit();

    PendingOutputs (const PendingOutputs&) = delete;
    PendingOutputs& operator= (const PendingOutputs&) = delete;

private:
    struct Pending
    {
        juce::File target, temporary;
    };

    std::vector<Pending> files;
    bool committed = false;
};
