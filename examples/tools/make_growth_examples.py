#!/usr/bin/env python3
"""Rebuild the time-zero examples: plates simulated from known growth curves.

    python3 examples/tools/make_growth_examples.py [OUTPUT_DIR]

Standard library only. OUTPUT_DIR defaults to examples/. Cells grow from the
time-zero reading TZ to C in the control; a compound changes their growth
rate by the GR curve GR(c) = GRinf + (1 - GRinf) / (1 + (c / GEC50)^h), so
that a dose group reads Ti = TZ * (C / TZ)^log2(1 + GR(c)) above the medium.
"Cytostatic" stops growth without killing (GRinf 0.1: GI50 found, TGI and
LC50 beyond the highest dose); "Cytotoxic" kills (GRinf -0.8: GI50, TGI and
LC50 all found). A fixed random seed makes the files the same on every run.
"""

import math
import pathlib
import random
import sys

ROWS = "ABCDEFGH"
SEED = 20261217
MEDIUM = 0.060  # absorbance of the medium alone
TZ = 0.250  # cells above the medium when the drug is added
C = 1.000  # cells above the medium in the untreated control at the end
NOISE = 0.03  # relative SD of a well's cell signal
READER = 0.003  # additive SD of the reader

# name: (GRinf, GEC50 in ug/ml, hGR)
COMPOUNDS = {"Cytostatic": (0.1, 1.0, 1.5), "Cytotoxic": (-0.8, 3.0, 2.0)}


def gr(dose, grinf, gec50, hill):
    return grinf + (1 - grinf) / (1 + (dose / gec50) ** hill)


def cells_at_end(dose, curve):
    return TZ * (C / TZ) ** math.log2(1 + gr(dose, *curve))


def well(rng, cells):
    return max(0.02, MEDIUM + cells * (1 + rng.gauss(0, NOISE)) + rng.gauss(0, READER))


def write_grid(path, grid):
    path.write_text("".join(";".join("%.3f" % v for v in row) + "\n" for row in grid))


def fixed_design(rng, out):
    """Rows A (Cytostatic) and B (Cytotoxic) at 100; 10; 1; 0.1 in triplicate, controls in H."""
    doses = [100, 10, 1, 0.1]
    end = [[well(rng, C) for _ in range(12)] for _ in range(8)]
    zero = [[well(rng, TZ) for _ in range(12)] for _ in range(8)]
    for r, curve in enumerate(COMPOUNDS.values()):
        for d, dose in enumerate(doses):
            for k in range(3):
                end[r][3 * d + k] = well(rng, cells_at_end(dose, curve))
    for c in range(9, 12):
        end[7][c] = well(rng, 0)
        zero[7][c] = well(rng, 0)
    write_grid(out / "growth_fixed_72h.csv", end)
    write_grid(out / "growth_fixed_time_zero.csv", zero)


def plate_map(rng, out):
    """9 three-fold doses from 100 ug/ml in triplicate: Cytostatic in rows A-C,
    Cytotoxic in D-F, columns 2-10; cells in column 1, medium in column 12."""
    doses = [100 / 3**k for k in range(9)]
    end = [[well(rng, C) for _ in range(12)] for _ in range(8)]
    zero = [[well(rng, TZ) for _ in range(12)] for _ in range(8)]
    lines = ["well,type,name,dose",
             "# 96-well plate: 2 compounds, 9 doses (ug/ml, three-fold) in triplicate.",
             "# Control of cells in column 1, control of medium in column 12; the",
             "# three wells of a dose lie one above the other in one column.", ""]
    lines += ["%s1,cells,," % row for row in ROWS]
    lines += ["%s12,medium,," % row for row in ROWS]
    for r in range(8):
        end[r][11] = well(rng, 0)
        zero[r][11] = well(rng, 0)
    for i, (name, curve) in enumerate(COMPOUNDS.items()):
        for d, dose in enumerate(doses):
            for k in range(3):
                r = 3 * i + k
                end[r][d + 1] = well(rng, cells_at_end(dose, curve))
                lines.append("%s%d,compound,%s,%.10g" % (ROWS[r], d + 2, name, dose))
    write_grid(out / "growth96_9doses_triplicate.txt", end)
    write_grid(out / "growth96_9doses_triplicate_time_zero.txt", zero)
    (out / "growth96_9doses_triplicate.map.csv").write_text("\n".join(lines) + "\n")


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1]
    rng = random.Random(SEED)
    fixed_design(rng, out)
    plate_map(rng, out)


if __name__ == "__main__":
    main()
