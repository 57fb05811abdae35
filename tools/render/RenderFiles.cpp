// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderFiles.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RenderOptions.h"

namespace
{
juce::String describeErrno()
{
    return std::strerror (errno);
}

//==============================================================================
// The temporary files a signal handler removes. Their paths are copied here
// before the files are created, so the handler only reads fixed memory and
// calls unlink, both safe inside a signal handler.
constexpr int maxPendingFiles = 4;
constexpr size_t maxPathBytes = 4096;
std::array<std::array<char, maxPathBytes>, maxPendingFiles> pendingPaths{};
volatile std::sig_atomic_t numPendingPaths = 0;

const std::array<int, 3> cleanupSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> previousActions{};

void removePendingFilesAndExit (int signalNumber)
{
    for (int i = 0; i < numPendingPaths; ++i)
        ::unlink (pendingPaths[(size_t)i].data());

    // End as the signal would have ended the program, so callers see why.
    ::signal (signalNumber, SIG_DFL);
    ::raise (signalNumber);
}

// A signal the caller ignores (nohup, a background job) stays ignored: the
// render then goes on to its end as the caller asked.
void installSignalCleanup()
{
    struct sigaction action = {};
    action.sa_handler = removePendingFilesAndExit;
    sigemptyset (&action.sa_mask);

    for (size_t i = 0; i < cleanupSignals.size(); ++i)
    {
        ::sigaction (cleanupSignals[i], nullptr, &previousActions[i]);

        if (previousActions[i].sa_handler != SIG_IGN)
            ::sigaction (cleanupSignals[i], &action, nullptr);
    }
}

void restoreSignalActions()
{
    for (size_t i = 0; i < cleanupSignals.size(); ++i)
        ::sigaction (cleanupSignals[i], &previousActions[i], nullptr);
}

//==============================================================================
/** What makes two names the same file: the file's device and inode when it
    exists, else its folder's device and inode and its own name.
*/
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    juce::String nameInFolder; // empty when the file exists

    bool operator== (const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && nameInFolder == other.nameInFolder;
    }
};

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity{info.st_dev, info.st_ino, {}};

    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
        return FileIdentity{info.st_dev, info.st_ino, file.getFileName()};

    return std::nullopt;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto identityOfA = identityOf (a);
    return a == b || (identityOfA.has_value() && identityOfA == identityOf (b));
}

mode_t currentUmask()
{
    const auto mask = ::umask (0);
    ::umask (mask);
    return mask;
}
} // namespace

int openRegularFileForReading (const juce::File& file, const juce::String& role)
{
    const auto name = file.getFullPathName();
    // Non-blocking, so opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open (name.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        failWith (errno == ENOENT ? role + " not found: " + name
                                  : "Cannot read " + role + " " + name + ": " + describeErrno());

    struct stat info = {};
    const bool statted = ::fstat (fd, &info) == 0;

    if (!statted || !S_ISREG (info.st_mode))
    {
        ::close (fd);
        failWith (role + " " + name + " is " +
                  (statted && S_ISDIR (info.st_mode) ? "a folder"
                                                     : "not a regular file (a FIFO, device or socket)") +
                  ": name a file");
    }

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

juce::MemoryBlock readRegularFile (const juce::File& file, const juce::String& role, size_t maxBytes)
{
    const int fd = openRegularFileForReading (file, role);
    juce::MemoryBlock data (maxBytes + 1);
    size_t size = 0;

    while (size < data.getSize())
    {
        const auto got = ::read (fd, static_cast<char*> (data.getData()) + size, data.getSize() - size);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            const auto reason = describeErrno();
            ::close (fd);
            failWith ("Cannot read " + role + " " + file.getFullPathName() + ": " + reason);
        }

        if (got == 0)
            break;

        size += (size_t)got;
    }

    ::close (fd);
    data.setSize (size);
    return data;
}

void checkOutputPaths (const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& output = outputs[i];

        if (output.file.isDirectory())
            failWith (output.role + " " + output.file.getFullPathName() + " is a folder: name a file in it");

        for (const auto& input : inputs)
            if (sameFile (output.file, input.file))
                failWith (output.role + " " + output.file.getFullPathName() + " is the " + input.role +
                          " file: writing it would destroy it, so name another file");

        for (size_t j = 0; j < i; ++j)
            if (sameFile (output.file, outputs[j].file))
                failWith (output.role + " and " + outputs[j].role + " name the same file " +
                          output.file.getFullPathName() + ": name two different files");
    }
}

//==============================================================================
PendingOutputs::PendingOutputs()
{
    numPendingPaths = 0;
    installSignalCleanup();
}

PendingOutputs::~PendingOutputs()
{
    numPendingPaths = 0;
    restoreSignalActions();

    if (!committed)
        for (const auto& file : files)
            ::unlink (file.temporary.getFullPathName().toRawUTF8());
}

juce::File PendingOutputs::add (const juce::File& target)
{
    // A short name of its own, whatever the target's length, so it always fits
    // the folder's file-name limit.
    const auto pattern = target.getParentDirectory().getChildFile (".talvenorisco-XXXXXX").getFullPathName();
    const auto slot = (size_t)numPendingPaths;

    if (slot >= pendingPaths.size() || (size_t)pattern.getNumBytesAsUTF8() >= maxPathBytes)
        failWith ("Cannot write " + target.getFullPathName() + ": its path is too long");

    auto& path = pendingPaths[slot];
    pattern.copyToUTF8 (path.data(), path.size());
    // mkstemp fills in the name in place, so the handler already knows it when the file appears.
    numPendingPaths = (int)slot + 1;
    const int fd = ::mkstemp (path.data());

    if (fd < 0)
    {
        numPendingPaths = (int)slot;
        failWith ("Cannot write into " + target.getParentDirectory().getFullPathName() + ": " +
                  describeErrno());
    }

    ::fchmod (fd, 0666 & ~currentUmask()); // as a file created by name would be
    ::close (fd);

    const juce::File temporary (juce::CharPointer_UTF8 (path.data()));
    files.push_back ({target, temporary});
    return temporary;
}

void PendingOutputs::commit()
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        if (::rename (files[i].temporary.getFullPathName().toRawUTF8(),
                      files[i].target.getFullPathName().toRawUTF8()) == 0)
            continue;

        const auto reason = describeErrno();

        for (size_t j = 0; j < i; ++j)
            ::unlink (files[j].target.getFullPathName().toRawUTF8());

        failWith ("Cannot write " + files[i].target.getFullPathName() + ": " + reason);
    }

    committed = true;
    numPendingPaths = 0;
}
