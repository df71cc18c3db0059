#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the fixtures that the chart formats are checked against, computed with Debian's
python3-scikit-rf and NumPy, independently of the program's own conversions:

  view-cable.csv      a cable-like term whose phase wraps between its first two and its last
                      two points: frequency, value, unwrapped phase and group delay (the
                      library's centred difference on an even grid, one-sided at the ends)
  view-impedance.csv  open, short, match and known loads at 50 and 75 ohm: Gamma and R + jX

Usage: tests/data/make-view-fixtures.py tests/data
"""
import contextlib
import math
import os
import sys

import numpy

# The library's impedance conversions of Debian 12 still name NumPy's old alias of complex.
if not hasattr(numpy, 'complex'):
    numpy.complex = complex

with contextlib.redirect_stdout(sys.stderr):
    import skrf


def exact(value):
    """The general format with the fewest digits, six or more, that read back as the value."""
    if math.isinf(value):
        return 'inf' if value > 0 else '-inf'
    for digits in range(6, 18):
        text = '%.*g' % (digits, value)
        if float(text) == value:
            return text
    return '%.17g' % value


def wraps(degrees, a, b):
    return abs(degrees[b] - degrees[a]) > 180


def cable():
    """41 points, 1 to 2 GHz: a line of 4.4 to 5.4 ns with a small reflection ripple, of a
    length and turned so that its phase wraps between the first two points and again between
    the last two."""
    hertz = numpy.linspace(1e9, 2e9, 41)
    # The phase falls by about 40 degrees a point, so it wraps where it passes -180.
    for delay in numpy.arange(4.40e-9, 5.40e-9, 0.005e-9):
        for start in numpy.arange(-179.0, -150.0, 0.5):
            values = 0.9 * numpy.exp(-2j * numpy.pi * hertz * delay) \
                * (1 + 0.05 * numpy.exp(-2j * numpy.pi * hertz * 1.3e-9))
            values *= numpy.exp(1j * numpy.radians(start - numpy.degrees(numpy.angle(values[0]))))
            network = skrf.Network(frequency=skrf.Frequency.from_f(hertz, unit='hz'),
                                   s=values.reshape(-1, 1, 1))
            wrapped = network.s_deg[:, 0, 0]
            if wraps(wrapped, 0, 1) and wraps(wrapped, -2, -1):
                return (hertz, values, network.s_deg_unwrap[:, 0, 0],
                        network.group_delay[:, 0, 0].real)
    raise SystemExit('no line wraps at both ends')


def write_cable(folder):
    hertz, values, unwrapped, delay = cable()
    with open(os.path.join(folder, 'view-cable.csv'), 'w') as out:
        out.write('hertz,real,imaginary,unwrapped_deg,group_delay_s\n')
        for row in zip(hertz, values, unwrapped, delay):
            out.write(','.join([exact(row[0]), exact(row[1].real), exact(row[1].imag),
                                exact(row[2]), exact(row[3])]) + '\n')


def write_impedance(folder):
    rows = []
    for z0 in (50.0, 75.0):
        gammas = [('open', 1.0 + 0j), ('short', -1.0 + 0j), ('match', 0j)]
        for name, ohms in (('load', 25 + 30j), ('load', 100 - 40j)):
            gammas.append((name, skrf.z2s(numpy.array([[[ohms]]]), z0)[0, 0, 0]))
        for name, gamma in gammas:
            with numpy.errstate(all='ignore'):
                ohms = skrf.s2z(numpy.array([[[gamma]]]), z0)[0, 0, 0]
            if name == 'open':
                ohms = complex(math.inf, 0)
            rows.append((name, z0, gamma, ohms))
    with open(os.path.join(folder, 'view-impedance.csv'), 'w') as out:
        out.write('name,z0,gamma_real,gamma_imaginary,resistance,reactance\n')
        for name, z0, gamma, ohms in rows:
            out.write(','.join([name, exact(z0), exact(gamma.real), exact(gamma.imag),
                                exact(ohms.real), exact(ohms.imag)]) + '\n')


if __name__ == '__main__':
    write_cable(sys.argv[1])
    write_impedance(sys.argv[1])
