#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Instructions per stereo frame in each stage of the engine's sample loop.

The stages are inlined into one function, so callgrind's per-function
profile shows them as one; with line information (a build configured with
-DTALVENORISCO_KERNEL_LINE_INFO=ON, which changes no instruction) each
instruction's chain of inlined functions tells which stage it belongs to.

Usage: bench/stages.py CALLGRIND_OUT BINARY FRAMES
  CALLGRIND_OUT from valgrind --tool=callgrind --dump-instr=yes (bench/callgrind.sh
  writes them with STAGES=1), BINARY the program it ran, FRAMES the stereo
  frames it counted.
"""
import collections
import re
import subprocess
import sys

# Functions that only hand on to stages: an instruction counts for the stage inside them.
WRAPPERS = ('runSamples', 'runStereoTanksOverlapped', 'runTanksSampleBySample', 'readAndWriteTanks',
            'readTanks', 'writeTanks', 'stepTanks')


def instruction_counts(path):
    """(function, address) -> instructions, from a callgrind file with --dump-instr=yes."""
    counts = collections.Counter()
    names, function, last, after_call = {}, '', [0, 0], False

    for line in open(path):
        line = line.rstrip('\n')
        named = re.match(r'^(c?fn)=\((\d+)\)(?: (.*))?$', line)

        if named:
            if named.group(3):
                names[named.group(2)] = named.group(3)
            if named.group(1) == 'fn':
                function = names.get(named.group(2), '')
            continue

        if line.startswith('calls='):
            after_call = True  # the next cost line is the call's inclusive cost
            continue

        cost = re.match(r'^([+\-]?(?:0x[0-9a-f]+|\d+)|\*)\s+([+\-]?\d+|\*)\s+(\d+)\s*$', line)

        if cost:
            for i, token in enumerate(cost.groups()[:2]):
                if token.startswith(('+', '-')):
                    last[i] += int(token, 0)
                elif token != '*':
                    last[i] = int(token, 0)
            if not after_call:
                counts[(function, last[0])] += int(cost.group(3))
            after_call = False

    return counts


def inlined_functions(binary, addresses):
    """address -> the functions inlined there, innermost first."""
    out = subprocess.run(['addr2line', '-a', '-f', '-i', '-C', '-e', binary],
                         input='\n'.join(hex(a) for a in addresses), capture_output=True, text=True).stdout
    chains, current, function = {}, None, None

    for line in out.split('\n'):
        if line.startswith('0x'):
            current = int(line, 16)
            chains[current] = []
        elif line.strip():
            if '/' in line or line.startswith('??'):
                chains[current].append(function)
            else:
                function = line

    return chains


def short_name(function):
    match = re.search(r'(\w+::)?(\w+)(<[^(]*>)?\(', function or '')
    return match.group(0)[:-1].split('<')[0] if match else (function or '?')[:40]


def main():
    path, binary, frames = sys.argv[1], sys.argv[2], float(sys.argv[3])
    counts = instruction_counts(path)
    loop = sorted(address for function, address in counts if 'runSamples' in function)
    chains = inlined_functions(binary, loop)
    stages = collections.Counter()

    for (function, address), count in counts.items():
        stage = short_name(function)

        if 'runSamples' in function:
            members = [f for f in chains.get(address, []) if f and 'ReverbEngine::' in f]

            for member in reversed(members):  # outermost first
                stage = short_name(member)
                if not any('::' + w in stage or stage == w for w in WRAPPERS):
                    break

        stages[stage] += count

    for stage, count in stages.most_common(20):
        print('%8.1f  %s' % (count / frames, stage))

    print('%8.1f  total' % (sum(stages.values()) / frames))


if __name__ == '__main__':
    main()
