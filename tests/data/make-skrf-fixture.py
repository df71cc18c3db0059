#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the error terms of the measured one-port calibration that Debian's python3-scikit-rf
ships (skrf/data/one_port.cal) as an error-terms CSV file, in the layout the program writes.

Usage: tests/data/make-skrf-fixture.py > tests/data/skrf-one-port-calibration.csv
"""
import contextlib
import math
import os
import pickle
import sys

import numpy

# The library reports on standard output that it found no plotting package.
with contextlib.redirect_stdout(sys.stderr):
    import skrf


def exact(value):
    """The general format with the fewest digits, six or more, that read back as the value."""
    for digits in range(6, 18):
        text = '%.*g' % (digits, value)
        if float(text) == value:
            return text
    return '%.17g' % value


def fresh(network):
    # The pickled networks predate attributes that current versions of the library expect.
    frequency = skrf.Frequency.from_f(network.frequency.f, unit='hz')
    return skrf.Network(frequency=frequency, s=network.s, name=network.name)


def main():
    path = os.path.join(os.path.dirname(skrf.__file__), 'data', 'one_port.cal')
    with open(path, 'rb') as stored:
        calibration = pickle.load(stored, encoding='latin1')
    one_port = skrf.OnePort(measured=[fresh(n) for n in calibration.measured],
                            ideals=[fresh(n) for n in calibration.ideals])
    one_port.run()
    names = [('directivity', 'Directivity Port 1'), ('source match', 'Source Match Port 1'),
             ('reflection tracking', 'Reflection Tracking Port 1')]
    out = sys.stdout
    for key, name in names:
        values = one_port.coefs[key]
        out.write(name + '\n')
        out.write('Frequency (MHz),FDATA (dB),,Real,Imaginary\n')
        for hertz, value in zip(one_port.frequency.f, values):
            magnitude = 20 * math.log10(abs(value))
            out.write('%s,%s,,%s,%s\n' % (exact(hertz / 1e6), '%g' % magnitude,
                                          exact(value.real), exact(value.imag)))
        out.write('\n')


if __name__ == '__main__':
    numpy.seterr(all='ignore')
    main()
