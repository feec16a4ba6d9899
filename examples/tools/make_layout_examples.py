#!/usr/bin/env python3
"""Rebuild the plate-map examples: simulated absorbances and their plate maps.

    python3 examples/tools/make_layout_examples.py [OUTPUT_DIR]

Needs NumPy (Debian's python3-numpy, for /usr/bin/python3). OUTPUT_DIR defaults
to examples/. The absorbances come from Hill curves with a
fixed random seed, so the files come out the same on every run.
"""

import csv
import io
import pathlib
import sys

import numpy as np

ROWS = "ABCDEFGHIJKLMNOP"
SEED = 20240314

# Absorbance of the controls: mean and SD.
CELLS = (1.0, 0.045)
MEDIUM = (0.072, 0.006)


def inhibition(dose, ic50, slope, top, bottom):
    """Percent growth inhibition of a four-parameter Hill curve in the dose."""
    return bottom + (top - bottom) / (1.0 + (ic50 / dose) ** slope)


def compound_absorbance(rng, inh):
    # Proportional noise of the cell signal plus the reader's small additive noise.
    signal = (CELLS[0] - MEDIUM[0]) * (1.0 - inh / 100.0) * (1.0 + rng.normal(0.0, 0.04))
    return max(0.04, MEDIUM[0] + signal + rng.normal(0.0, 0.005))


def control_absorbance(rng, control):
    mean, sd = control
    return float(np.clip(rng.normal(mean, sd), mean - 4 * sd, mean + 4 * sd))


def dose_text(dose):
    return f"{dose:.15g}"


class Plate:
    def __init__(self, rows, columns):
        self.values = np.full((rows, columns), np.nan)
        self.map_lines = []

    def put(self, row, column, value):
        if not np.isnan(self.values[row - 1, column - 1]):
            raise ValueError(f"well {ROWS[row - 1]}{column} given twice")
        self.values[row - 1, column - 1] = value

    def add_control(self, rng, kind, wells, heading):
        control = CELLS if kind == "cells" else MEDIUM
        self.map_lines.append(heading)
        for row, column in wells:
            self.put(row, column, control_absorbance(rng, control))
            self.map_lines.append((f"{ROWS[row - 1]}{column}", kind, "", ""))

    def add_compound(self, rng, compound, doses, wells_of_dose, heading):
        name, ic50, slope, top, bottom = compound
        self.map_lines.append(heading)
        for dose, wells in zip(doses, wells_of_dose):
            for row, column in wells:
                inh = inhibition(dose, ic50, slope, top, bottom)
                self.put(row, column, compound_absorbance(rng, inh))
                self.map_lines.append((f"{ROWS[row - 1]}{column}", "compound", name,
                                       dose_text(dose)))

    def write(self, folder, stem, comments):
        if np.isnan(self.values).any():
            raise ValueError(f"{stem}: a well without a value")
        lines = [";".join(f"{value:.3f}" for value in row) for row in self.values]
        (folder / f"{stem}.txt").write_text("\n".join(lines) + "\n", encoding="ascii")
        text = io.StringIO()
        writer = csv.writer(text, lineterminator="\n")
        writer.writerow(["well", "type", "name", "dose"])
        for comment in comments:
            text.write(f"# {comment}\n")
        for line in self.map_lines:
            if isinstance(line, str):
                text.write(f"\n# {line}\n")
            else:
                writer.writerow(line)
        (folder / f"{stem}.map.csv").write_text(text.getvalue(), encoding="ascii")


# name, IC50, slope, top %, bottom %: IC50s spread over the dose range, two
# compounds with a bottom above 0 (a four-parameter curve fits them better), a
# partial inhibitor, one potent and one inactive compound.
COMPOUNDS_384 = [
    ("Cisplatin", 3.2, 1.4, 100, 0),
    ("Doxorubicin", 0.08, 1.2, 98, 0),  # potent
    ("MLV-1001", 12.0, 1.1, 100, 0),
    ("MLV-1002", 0.6, 1.8, 97, 0),
    ("MLV-1003", 35.0, 2.2, 100, 0),
    ("MLV-1004", 1.5, 1.0, 95, 18),  # bottom above 0
    ("MLV-1005", 6.0, 0.9, 100, 0),
    ("MLV-1006", 2000.0, 1.0, 8, 0),  # inactive
    ("MLV-1007", 0.25, 1.5, 100, 0),
    ("MLV-1008", 20.0, 1.3, 70, 0),  # partial
    ("MLV-1009", 4.5, 2.8, 100, 0),
    ("MLV-1010", 0.9, 0.8, 96, 0),
    ("MLV-1011", 8.0, 1.6, 92, 25),  # bottom above 0
    ("MLV-1012", 55.0, 1.2, 100, 0),
    ("MLV-1013", 0.15, 1.1, 99, 0),
    ("MLV-1014", 2.4, 1.9, 100, 0),
    ("Extract 12, ethanol", 15.0, 0.9, 88, 0),
    ("MLV-1016", 0.45, 1.3, 100, 0),
    ("MLV-1017", 28.0, 1.0, 97, 0),
    ("MLV-1018", 1.1, 2.4, 100, 0),
]
DOSES_384 = [100, 30, 10, 3, 1, 0.3, 0.1, 0.03]

COMPOUNDS_96 = [
    ("Cisplatin", 3.2, 1.4, 100, 0),
    ("MLV-2001", 18.0, 1.6, 100, 0),
    ("MLV-2002", 5.0, 1.6, 96, 15),  # bottom above 0
    ("Extract 7, ethanol", 9.0, 1.0, 80, 0),  # partial
]
DOSES_96 = [100 / 2**d for d in range(10)]


def plate_384(rng):
    plate = Plate(16, 24)
    plate.add_control(rng, "cells", [(r, c) for c in (1, 24) for r in range(1, 17)],
                      "Control of cells: columns 1 and 24")
    plate.add_control(rng, "medium", [(r, c) for c in (2, 23) for r in range(1, 17)],
                      "Control of medium: columns 2 and 23")
    for k, compound in enumerate(COMPOUNDS_384):
        first_row = 1 if k < 10 else 9
        column = 3 + 2 * (k % 10)
        wells = [[(first_row + d, column), (first_row + d, column + 1)]
                 for d in range(len(DOSES_384))]
        rows = f"{ROWS[first_row - 1]}-{ROWS[first_row + len(DOSES_384) - 2]}"
        plate.add_compound(rng, compound, DOSES_384, wells,
                           f"{compound[0]}: columns {column}-{column + 1}, rows {rows}")
    return plate, [
        "384-well plate: 20 compounds, 8 doses (ug/ml) in duplicate.",
        "Control of cells in columns 1 and 24, control of medium in columns 2 and 23.",
        "Each compound holds two adjacent columns (3-4, 5-6, ..., 21-22) of one half",
        "of the plate: compounds 1-10 in rows A-H, compounds 11-20 in rows I-P.",
        "Highest dose in row A (or I), one dose lower per row; the two wells of a dose",
        "lie side by side in one row.",
    ]


def plate_96(rng):
    plate = Plate(8, 12)
    plate.add_control(rng, "cells", [(r, 1) for r in range(1, 9)],
                      "Control of cells: column 1")
    plate.add_control(rng, "medium", [(r, 12) for r in range(1, 9)],
                      "Control of medium: column 12")
    for k, compound in enumerate(COMPOUNDS_96):
        first_row = 1 + 2 * k
        wells = [[(first_row, 2 + d), (first_row + 1, 2 + d)] for d in range(len(DOSES_96))]
        plate.add_compound(rng, compound, DOSES_96, wells,
                           f"{compound[0]}: rows {ROWS[first_row - 1]}-{ROWS[first_row]}, "
                           "columns 2-11")
    return plate, [
        "96-well plate: 4 compounds, 10 doses (ug/ml, two-fold dilutions) in duplicate.",
        "Control of cells in column 1, control of medium in column 12.",
        "Each compound holds two rows (A-B, C-D, E-F, G-H), columns 2-11: highest",
        "dose in column 2, one dose lower per column; the two wells of a dose lie one",
        "above the other in the same column.",
    ]


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                          pathlib.Path(__file__).resolve().parent.parent)
    rng = np.random.default_rng(SEED)
    for stem, build in (("plate384_8doses_duplicate", plate_384),
                        ("plate96_10doses_duplicate", plate_96)):
        plate, comments = build(rng)
        plate.write(folder, stem, comments)


if __name__ == "__main__":
    main()
