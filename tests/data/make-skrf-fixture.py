#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the error terms of the measured one-port calibration that Debian's python3-scikit-rf
ships (skrf/data/one_port.cal) as an error-terms CSV file, in the layout the program writes;
with --measurements, the raw measurements of its standards instead.

Usage: tests/data/make-skrf-fixture.py > tests/data/skrf-one-port-calibration.csv
       tests/data/make-skrf-fixture.py --measurements > tests/data/skrf-one-port-measurements.csv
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


def write_term(out, name, frequencies, values):
    out.write(name + '\n')
    out.write('Frequency (MHz),FDATA (dB),,Real,Imaginary\n')
    for hertz, value in zip(frequencies, values):
        magnitude = 20 * math.log10(abs(value))
        out.write('%s,%s,,%s,%s\n' % (exact(hertz / 1e6), '%g' % magnitude,
                                      exact(value.real), exact(value.imag)))
    out.write('\n')


def main():
    path = os.path.join(os.path.dirname(skrf.__file__), 'data', 'one_port.cal')
    with open(path, 'rb') as stored:
        calibration = pickle.load(stored, encoding='latin1')
    measured = [fresh(n) for n in calibration.measured]
    if '--measurements' in sys.argv:
        # The raw reflections of the short and the two delay shorts: the term they show is
        # the reflection tracking with the extender's delay, as measured (the load is left out:
        # it shows the directivity, which the calibration file holds).
        names = ['Raw Short', 'Raw Delay Short 132 um', 'Raw Delay Short 85 um']
        for name, network in zip(names, measured[:3]):
            write_term(sys.stdout, name, network.frequency.f, network.s[:, 0, 0])
        return
    one_port = skrf.OnePort(measured=measured, ideals=[fresh(n) for n in calibration.ideals])
    one_port.run()
    names = [('directivity', 'Directivity Port 1'), ('source match', 'Source Match Port 1'),
             ('reflection tracking', 'Reflection Tracking Port 1')]
    for key, name in names:
        write_term(sys.stdout, name, one_port.frequency.f, one_port.coefs[key])


if __name__ == '__main__':
    numpy.seterr(all='ignore')
    main()
