#!/usr/bin/env python3
"""Rebuild the long-table examples: simulated readings of many plates, one line
per well.

    python3 examples/tools/make_table_examples.py [OUTPUT_DIR]
    python3 examples/tools/make_table_examples.py --screen PLATES FILE

The first form writes screen_1536_counts.csv (12 plates of 1536 wells,
luminescence counts, the screen's own column names and type words) and
plates384_absorbance.csv (3 plates of 384 wells, absorbances, well names and
the map's words) into OUTPUT_DIR (default examples/). The second writes a
screen of PLATES plates in the first style (the benchmark's table). Standard
library only; a fixed seed makes the files the same on every run.
"""

import csv
import math
import pathlib
import random
import sys

SEED = 20261217
SCREEN_COLUMNS = ["BARCODE", "SCAN_ID", "POSITION", "TAG", "DRUG_ID", "CONC", "INTENSITY"]
# A 1536-well plate: 32 rows (A..Z, AA..AF) of 48 columns, positions row-wise.
ROWS_1536, COLUMNS_1536 = 32, 48
# The wells a screen's plate lists: columns 1..16 of every row.
LISTED_COLUMNS = 16
DOSES = [10.0 / 4**d for d in range(7)]  # highest first, four-fold
CELLS_COUNT = (25000.0, 900.0)
BLANK_COUNT = (1500.0, 120.0)


def row_name(row):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return letters[row - 1] if row <= 26 else "A" + letters[row - 27]


def inhibition(dose, ic50, slope, top, bottom):
    return bottom + (top - bottom) / (1.0 + (ic50 / dose) ** slope)


def count(rng, mean, sd):
    return max(0, round(rng.gauss(mean, sd)))


def screen_plate_lines(rng, barcode, compounds):
    """The lines of one 1536-well plate: cells (NC-1) in column 1, blanks (B)
    in column 2, three compounds in rows A..C at seven single-well doses in
    columns 3..9, the other listed wells unused (UN-USED)."""
    lines = []
    for row in range(1, ROWS_1536 + 1):
        for column in range(1, LISTED_COLUMNS + 1):
            position = (row - 1) * COLUMNS_1536 + column
            drug, conc = "NA", "NA"
            if column == 1:
                tag, value = "NC-1", count(rng, *CELLS_COUNT)
            elif column == 2:
                tag, value = "B", count(rng, *BLANK_COUNT)
            elif row <= len(compounds) and 3 <= column <= 9:
                dose = column - 2
                drug_id, ic50, slope, top, bottom = compounds[row - 1]
                inh = inhibition(DOSES[dose - 1], ic50, slope, top, bottom) / 100.0
                signal = (CELLS_COUNT[0] - BLANK_COUNT[0]) * (1.0 - inh)
                value = max(0, round(BLANK_COUNT[0] + signal * (1.0 + rng.gauss(0.0, 0.04))))
                tag, drug, conc = "L%d-D%d-S" % (row, dose), str(drug_id), repr(DOSES[dose - 1])
            else:
                tag, value = "UN-USED", count(rng, 300.0, 40.0)
            lines.append([barcode, "1", str(position), tag, drug, conc, str(value)])
    return lines


def plate_compounds(rng, plate):
    # Each plate holds three compounds of a library of nine, so that each
    # compound is on several plates (for --pool).
    compounds = []
    for k in range(3):
        drug = 1001 + (3 * plate + k) % 9
        base = 10 ** (-1.8 + 0.25 * (drug - 1001))
        compounds.append((drug, base * math.exp(rng.gauss(0.0, 0.15)), rng.uniform(0.9, 1.6),
                          rng.uniform(92.0, 100.0), rng.uniform(-3.0, 3.0)))
    return compounds


def write_screen(path, plates):
    rng = random.Random(SEED)
    with open(path, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(SCREEN_COLUMNS)
        for plate in range(plates):
            barcode = "SCR-%05d" % (plate + 1)
            writer.writerows(screen_plate_lines(rng, barcode, plate_compounds(rng, plate)))


def write_plates384(path):
    """Three 384-well plates in the map's words: cells in column 1, medium in
    column 24, compounds at eight doses in duplicate (two adjacent rows); the
    third plate puts its controls in column 2 and 23, another layout."""
    rng = random.Random(SEED + 1)
    names = ["MLV-3001", "MLV-3002", "MLV-3003", "MLV-3004"]
    doses = [100.0 / 2**d for d in range(8)]
    with open(path, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["plate", "well", "type", "name", "dose", "value"])
        for plate in range(3):
            cells_column, medium_column = (1, 24) if plate < 2 else (2, 23)
            for row in range(1, 17):
                for column in range(1, 25):
                    well = row_name(row) + str(column)
                    name, dose = "", ""
                    if column == cells_column:
                        kind, value = "cells", rng.gauss(1.0, 0.04)
                    elif column == medium_column:
                        kind, value = "medium", rng.gauss(0.07, 0.005)
                    elif 3 <= column <= 10 and row <= 8:
                        compound = (row - 1) // 2
                        ic50 = 10 ** (0.3 + 0.4 * compound)
                        kind, name, dose = "compound", names[compound], doses[column - 3]
                        inh = inhibition(dose, ic50, 1.2, 98.0, 0.0) / 100.0
                        value = 0.07 + 0.93 * (1.0 - inh) * (1.0 + rng.gauss(0.0, 0.04))
                        dose = repr(dose)
                    else:
                        continue
                    writer.writerow(["P384-%d" % (plate + 1), well, kind, name, dose,
                                     "%.3f" % max(0.04, value)])


def main(argv):
    if len(argv) == 3 and argv[0] == "--screen":
        write_screen(argv[2], int(argv[1]))
        return
    out = pathlib.Path(argv[0] if argv else pathlib.Path(__file__).resolve().parent.parent)
    write_screen(out / "screen_1536_counts.csv", 12)
    write_plates384(out / "plates384_absorbance.csv")


if __name__ == "__main__":
    main(sys.argv[1:])
