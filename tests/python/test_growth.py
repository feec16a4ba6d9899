# Time-zero plates against computations written apart from the program: PG and
# the doses at the 50 / 0 / -50 levels by NumPy interpolation, the GR values from
# their formula, the GR curve by SciPy's bounded least squares with the F-test from
# SciPy's F distribution, and the area under the linear regression's line and under
# the four-parameter curve by SciPy quadrature.

import csv
import io
import json
import math

import numpy
import pytest
from scipy import integrate, stats
from scipy.optimize import least_squares

from conftest import EXAMPLES, tool_error

MEDIUM = 0.05
TZ = 0.25
C = 1.0
ROWS = "ABCDEFGH"
FIXED_DOSES = [100, 10, 1, 0.1]
MAP = EXAMPLES / "growth96_9doses_triplicate.map.csv"
MAP_DOSES = [100 / 3**k for k in range(9)]


def write_plate(path, grid):
    path.write_text("".join(";".join("%.6f" % v for v in row) + "\n" for row in grid))
    return path


def fixed_plates(tmp_path, pg_rows):
    """Main and time-zero plates of the fixed design (controls in row H) whose
    compound rows have the given PG at 100; 10; 1; 0.1."""
    grid = [[MEDIUM + C] * 12 for _ in range(8)]
    for row, pgs in enumerate(pg_rows):
        for d, pg in enumerate(pgs):
            ti = TZ + pg / 100 * ((C - TZ) if pg >= 0 else TZ)
            grid[row][3 * d:3 * d + 3] = [MEDIUM + ti] * 3
    grid[7][9:] = [MEDIUM] * 3
    zero = [[MEDIUM + TZ] * 12 for _ in range(8)]
    zero[7][9:] = [MEDIUM] * 3
    return write_plate(tmp_path / "end.csv", grid), write_plate(tmp_path / "zero.csv", zero)


def map_plates(tmp_path, curves):
    """Main and time-zero plates of the 9-dose triplicate map: compound i in rows
    3i..3i+2 with the GR values curves[i] at the doses, highest first."""
    grid = [[MEDIUM + C] * 12 for _ in range(8)]
    for r in range(8):
        grid[r][11] = MEDIUM
    for i, grs in enumerate(curves):
        for d, gr in enumerate(grs):
            ti = TZ * (C / TZ) ** math.log2(1 + gr)
            for k in range(3):
                grid[3 * i + k][d + 1] = MEDIUM + ti
    zero = [[MEDIUM + TZ] * 11 + [MEDIUM] for _ in range(8)]
    return write_plate(tmp_path / "end.txt", grid), write_plate(tmp_path / "zero.txt", zero)


def reference_level(doses, pg, level):
    """(dose, None) or (None, "highest"/"lowest"): the first crossing from the lowest dose."""
    order = numpy.argsort(doses, kind="stable")
    x = numpy.log10(numpy.asarray(doses, float)[order])
    y = numpy.asarray(pg, float)[order]
    if y[0] < level:
        return None, "lowest"
    below = numpy.nonzero(y <= level)[0]
    if len(below) == 0:
        return None, "highest"
    j = below[0]
    if j == 0:
        return 10 ** x[0], None
    return 10 ** numpy.interp(level, [y[j], y[j - 1]], [x[j], x[j - 1]]), None


def assert_level(found, expected, doses):
    dose, side = expected
    if dose is not None:
        assert found == pytest.approx(dose, rel=1e-9)
    else:
        assert found == {"beyond": side, "dose": max(doses) if side == "highest" else min(doses)}


PG_TABLE = [
    [-60, 20, 70, 95],      # all three levels crossed (doses 100; 10; 1; 0.1)
    [60, 75, 90, 98],       # no level reached
    [-70, -10, 20, 40],     # GI50 already passed at the lowest dose
    [5, 10, 30, 80],        # GI50 between the two lowest doses, TGI never
    [-80, -60, -40, -20],   # only LC50 within the doses
    [-55, 60, 40, 90],      # 50 crossed twice: the first crossing from below counts
]


def test_percentage_growth_and_its_levels(tmp_path, cli_json):
    end, zero = fixed_plates(tmp_path, PG_TABLE)
    args = [end, "--control", "H", "--time-zero", zero, "--method", "two-point"]
    for row, _ in enumerate(PG_TABLE):
        args += ["--compound", "%s=R%d@100; 10; 1; 0.1" % (ROWS[row], row)]
    run = cli_json(*args)
    assert run["settings"]["time_zero"] == str(zero)
    for compound, table in zip(run["compounds"], PG_TABLE):
        growth = compound["growth"]
        cells = run["control"]["cells_mean"] - run["control"]["medium_mean"]
        tz = growth["tz"]
        assert tz == pytest.approx(TZ, rel=1e-12)
        pg = []
        for dose in compound["doses"]:
            ti = dose["mean"] - run["control"]["medium_mean"]
            pg.append(100 * (ti - tz) / ((cells - tz) if ti >= tz else tz))
        assert growth["pg"] == pytest.approx(pg, rel=1e-12, abs=1e-9)
        assert growth["pg"] == pytest.approx(table, abs=1e-3)
        for key, level in (("gi50", 50), ("tgi", 0), ("lc50", -50)):
            assert_level(growth[key], reference_level(FIXED_DOSES, pg, level), FIXED_DOSES)
        for gr, dose in zip(growth["gr"], compound["doses"]):
            ti = dose["mean"] - run["control"]["medium_mean"]
            expected = 2 ** (math.log2(ti / tz) / math.log2(cells / tz)) - 1 if ti > 0 else None
            assert gr == pytest.approx(expected, rel=1e-12, abs=1e-15)


def gr_curve(c, grinf, gec50, h):
    return grinf + (1 - grinf) / (1 + (c / gec50) ** h)


def scipy_fit(doses, gr):
    """The least-squares GR curve within the bounds, best of a grid of starts."""
    x = numpy.log10(doses)
    y = numpy.asarray(gr)
    lower = [-1, x.min() - 2, 0.1]
    upper = [1, x.max() + 2, 5]

    def residuals(p):
        return p[0] + (1 - p[0]) / (1 + 10 ** (p[2] * (x - p[1]))) - y

    best = None
    for e in numpy.linspace(lower[1], upper[1], 9):
        for h in (0.3, 1, 3):
            for grinf in (-0.5, 0.5):
                fit = least_squares(residuals, [grinf, e, h], bounds=(lower, upper),
                                    method="trf", xtol=1e-15, ftol=1e-15, gtol=1e-15)
                if best is None or fit.cost < best.cost:
                    best = fit
    return best.x, 2 * best.cost


FIT_CASES = {
    # name: GR values at the 9 doses, highest first
    "cytotoxic": [gr_curve(c, -0.6, 2.0, 1.3) + 0.03 * s for c, s in
                  zip(MAP_DOSES, [1, -1, 0.5, -0.3, 0.8, -0.9, 0.2, 0.4, -0.6])],
    "steep": [gr_curve(c, 0.1, 1.0, 8) + 0.02 * s for c, s in
              zip(MAP_DOSES, [0.3, -0.5, 1, -0.2, 0.4, -0.7, 0.6, -0.1, 0.2])],
    "flat high": [0.8 + 0.05 * s for s in [0.3, -0.5, 1, -0.2, 0.4, -0.7, 0.6, -0.1, 0.2]],
    "flat low": [0.2 + 0.05 * s for s in [-0.4, 0.6, -1, 0.1, 0.5, -0.2, 0.7, -0.8, 0.3]],
}


def test_gr_fit_agrees_with_scipy_and_the_f_test(tmp_path, cli_json):
    end, zero = map_plates(tmp_path, list(FIT_CASES.values())[:2])
    runs = [cli_json(end, "--layout", MAP, "--time-zero", zero, "--seed", "1")]
    end2, zero2 = map_plates(tmp_path, list(FIT_CASES.values())[2:])
    runs.append(cli_json(end2, "--layout", MAP, "--time-zero", zero2, "--seed", "1"))
    example = cli_json(EXAMPLES / "growth96_9doses_triplicate.txt", "--layout", MAP, "--time-zero",
                       EXAMPLES / "growth96_9doses_triplicate_time_zero.txt", "--seed", "1")
    compounds = [c for run in runs for c in run["compounds"]] + example["compounds"]
    expected_fit = ["sigmoid", "sigmoid", "flat", "flat", "sigmoid", "sigmoid"]
    for compound, fit_kind in zip(compounds, expected_fit):
        growth = compound["growth"]
        doses = [d["concentration"] for d in compound["doses"]]
        gr = growth["gr"]
        (grinf, e, h), sse = scipy_fit(doses, gr)
        flat_sse = float(numpy.sum((numpy.asarray(gr) - numpy.mean(gr)) ** 2))
        f = ((flat_sse - sse) / 2) / (sse / (len(gr) - 3))
        p = stats.f.sf(f, 2, len(gr) - 3)
        assert growth["gr_fit"] == ("sigmoid" if p < 0.05 else "flat") == fit_kind
        if fit_kind == "flat":
            side = "highest" if numpy.mean(gr) > 0.5 else "lowest"
            beyond = {"beyond": side, "dose": max(doses) if side == "highest" else min(doses)}
            assert growth["gr50"] == beyond and growth["gec50"] == beyond
            assert growth["hgr"] == 0.01
            assert growth["grinf"] == pytest.approx(numpy.mean(gr), rel=1e-12)
            continue
        ours = [growth["grinf"], math.log10(growth["gec50"]), growth["hgr"]]
        our_sse = float(numpy.sum((numpy.asarray(gr) - gr_curve(
            numpy.asarray(doses), growth["grinf"], growth["gec50"], growth["hgr"])) ** 2))
        # Never a worse optimum than SciPy's; the same one where it is well defined.
        assert our_sse <= sse * (1 + 1e-9) + 1e-15
        assert ours == pytest.approx([grinf, e, h], rel=1e-6, abs=1e-7)
        gr50 = 10 ** e * (0.5 / (0.5 - grinf)) ** (1 / h)
        assert growth["gr50"] == pytest.approx(gr50, rel=1e-6)
        assert growth["gr_r2"] == pytest.approx(1 - sse / flat_sse, rel=1e-6)
        assert growth["grmax"] == gr[0]
        x = numpy.log10(doses[::-1])
        aoc = numpy.trapz(1 - numpy.asarray(gr[::-1]), x) / (x[-1] - x[0])
        assert growth["gr_aoc"] == pytest.approx(aoc, rel=1e-12)


def inverse_response(scale, y):
    if scale == "linear":
        return y
    if scale == "probit":
        return 100 * stats.norm.cdf(y - 5)
    if scale == "logit":
        return 100 / (1 + math.exp(-y))
    return 10 ** y


@pytest.mark.parametrize("y_scale", ["linear", "probit", "logit", "log10"])
def test_auc_of_the_linear_regression_against_quadrature(cli_json, y_scale):
    run = cli_json(EXAMPLES / "genesis_export.txt", "--control", "H",
                   "--compound", "A=Cisplatin@100; 10; 1; 0.1",
                   "--compound", "C=Etoposide@1000; 100; 10; 1",
                   "--method", "linear", "--y-scale", y_scale, "--seed", "1")
    for compound in run["compounds"]:
        doses = [d["concentration"] for d in compound["doses"]]
        low, high = math.log10(min(doses)), math.log10(max(doses))

        def response(u):
            inhibition = inverse_response(y_scale, compound["intercept"] + compound["slope"] * u)
            return min(100.0, max(0.0, 100 - inhibition))

        area, _ = integrate.quad(response, low, high, epsabs=1e-12, epsrel=1e-12, limit=200)
        assert compound["auc_from"] == "fit"
        assert compound["auc"] == pytest.approx(area / (100 * (high - low)), abs=1e-7)


@pytest.mark.parametrize("plate", [
    [EXAMPLES / "genesis_export.txt", "--control", "H",
     "--compound", "A=Cisplatin@100; 10; 1; 0.1", "--compound", "C=Etoposide@1000; 100; 10; 1"],
    [EXAMPLES / "plate96_10doses_duplicate.txt",
     "--layout", EXAMPLES / "plate96_10doses_duplicate.map.csv"],
])
def test_auc_of_the_four_parameter_curve_against_quadrature(cli_json, plate):
    # The curve on the dose from its JSON parameters, the response clamped to
    # 0..100 and integrated over log10 dose; the program's Simpson sum keeps its
    # error below 1e-7, the kink of the clamp included.
    run = cli_json(*plate, "--model", "hill4", "--seed", "1")
    fitted = 0
    for compound in run["compounds"]:
        curve = compound["curve"]
        if curve is None:
            continue
        fitted += 1
        doses = [d["concentration"] for d in compound["doses"]]
        low, high = math.log10(min(doses)), math.log10(max(doses))

        def response(u):
            inhibition = curve["bottom"] + (curve["top"] - curve["bottom"]) / (
                1 + (curve["ec50"] / 10 ** u) ** curve["slope"])
            return min(100.0, max(0.0, 100 - inhibition))

        area, _ = integrate.quad(response, low, high, epsabs=1e-12, epsrel=1e-12, limit=200)
        assert compound["auc_from"] == "fit"
        assert compound["auc"] == pytest.approx(area / (100 * (high - low)), abs=1e-7)
    assert fitted >= 2


def test_auc_without_a_fitted_curve_is_the_observed_trapezoid(cli_json):
    run = cli_json(EXAMPLES / "genesis_export.txt", "--control", "H",
                   "--compound", "A=Cisplatin@100; 10; 1; 0.1", "--method", "two-point")
    compound = run["compounds"][0]
    doses = numpy.log10([d["concentration"] for d in compound["doses"]][::-1])
    response = [100 - d["inhibition"] for d in compound["doses"]][::-1]
    assert compound["auc_from"] == "observed"
    assert compound["auc"] == pytest.approx(
        numpy.trapz(response, doses) / (100 * (doses[-1] - doses[0])), rel=1e-12)


def test_every_format_gives_the_growth_numbers(cli):
    args = [EXAMPLES / "growth_fixed_72h.csv", "--control", "H",
            "--compound", "A=Cytostatic@100; 10; 1; 0.1",
            "--compound", "B=Cytotoxic@100; 10; 1; 0.1",
            "--time-zero", EXAMPLES / "growth_fixed_time_zero.csv", "--seed", "1"]
    status, text, _ = cli(*args)
    assert status == 0
    assert "   GI50: 0.8942 ug/ml   TGI: > 100 ug/ml   LC50: > 100 ug/ml\n" in text
    assert "   GI50: 1.428 ug/ml   TGI: 2.866 ug/ml   LC50: 5.752 ug/ml\n" in text
    assert text.count("   GR50: ") == 2 and "GRmax: -0.81   GR_AOC: 0.93" in text

    status, out, _ = cli(*args, "--format", "json")
    compounds = json.loads(out)["compounds"]
    assert compounds[0]["growth"]["lc50"] == {"beyond": "highest", "dose": 100}
    assert all(isinstance(c["growth"][k], float) for c in compounds[1:] for k in ("gi50", "tgi", "lc50"))

    status, out, _ = cli(*args, "--format", "jsonl")
    assert json.loads(out)["compounds"] == compounds

    status, out, _ = cli(*args, "--format", "csv")
    rows = list(csv.DictReader(io.StringIO(out, newline="")))
    assert rows[0]["tgi"] == rows[0]["lc50"] == ">100"
    assert float(rows[1]["lc50"]) == compounds[1]["growth"]["lc50"]
    assert [float(rows[1]["pg_%d" % d]) for d in range(1, 5)] == compounds[1]["growth"]["pg"]
    assert rows[1]["gr_fit"] == compounds[1]["growth"]["gr_fit"]
    assert list(rows[0]).index("auc") == list(rows[0]).index("z_prime") + 1


def test_a_time_zero_plate_without_cells_is_refused(tmp_path, cli):
    end, _ = fixed_plates(tmp_path, [[0, 0, 0, 0]])
    flat = write_plate(tmp_path / "flat.csv", [[MEDIUM] * 12 for _ in range(8)])
    status, out, err = cli(end, "--control", "H", "--compound", "A=X@100; 10; 1; 0.1",
                           "--time-zero", flat)
    assert status == 2 and out == ""
    assert tool_error(err).startswith(
        "%s: the time-zero plate's control of cells is not above its control of medium" % flat)
    status, _, err = cli(end, "--control", "H", "--compound", "A=X@100; 10; 1; 0.1",
                         "--time-zero", "-")
    assert status == 2 and "--time-zero" in tool_error(err)


GROWTH_ARGS = ["--control", "H", "--compound", "A=Cytostatic@100; 10; 1; 0.1",
               "--compound", "B=Cytotoxic@100; 10; 1; 0.1", "--seed", "1"]


def test_pooling_counts_beyond_values_apart(tmp_path, cli):
    plates = [EXAMPLES / "growth_fixed_72h.csv"] * 2
    args = [*plates, *GROWTH_ARGS, "--time-zero", EXAMPLES / "growth_fixed_time_zero.csv"]
    status, out, _ = cli(*args, "--pool", "--format", "json")
    assert status == 0
    result = json.loads(out)
    pooled = {c["name"]: c["growth"] for c in result["pooled"]}
    plate = {c["name"]: c["growth"] for c in result["plates"][0]["compounds"]}
    assert pooled["Cytotoxic"]["gi50"]["value"] == pytest.approx(plate["Cytotoxic"]["gi50"],
                                                                 rel=1e-12)
    assert pooled["Cytotoxic"]["lc50"]["k"] == 2
    assert pooled["Cytostatic"]["lc50"] == {"k": 0, "beyond": 2, "undefined": 0, "value": None,
                                            "ci_low": None, "ci_high": None, "sd_log10": None}
    # The pool command reads the same numbers back from the saved JSON Lines.
    saved = tmp_path / "runs.jsonl"
    saved.write_text(cli(*args, "--format", "jsonl")[1])
    status, out, _ = cli("pool", saved, "--format", "json")
    assert json.loads(out)["pooled"] == result["pooled"]
    status, out, _ = cli(*args, "--pool", "--format", "csv")
    pooled_rows = list(csv.DictReader(io.StringIO(out.split("\r\n\r\n")[1], newline="")))
    assert pooled_rows[0]["lc50_beyond"] == "2" and pooled_rows[0]["lc50"] == ""


def test_analysis_files_keep_the_time_zero_plate(tmp_path, cli):
    saved = tmp_path / "growth.mva"
    args = [EXAMPLES / "growth_fixed_72h.csv", *GROWTH_ARGS,
            "--time-zero", EXAMPLES / "growth_fixed_time_zero.csv"]
    status, first, err = cli(*args, "--format", "json", "--save-analysis", saved)
    assert status == 0, err
    document = json.loads(saved.read_text())
    assert document["time_zero"]["plate_file"]["name"] == str(EXAMPLES / "growth_fixed_time_zero.csv")
    # Audited on the saved readings, not on the file: the same growth numbers.
    status, again, err = cli(saved, "--format", "json")
    assert status == 0, err
    assert [c["growth"] for c in json.loads(again)["compounds"]] == \
        [c["growth"] for c in json.loads(first)["compounds"]]
    document["results"]["rows"][1]["growth"]["gi50"] = 1.5
    tampered = tmp_path / "tampered.mva"
    tampered.write_text(json.dumps(document))
    status, _, err = cli(tampered, "--format", "json")
    assert status == 3 and "B Cytotoxic: gi50 saved 1.5" in err
    status, _, err = cli(saved, "--time-zero", EXAMPLES / "growth_fixed_time_zero.csv")
    assert status == 2 and "holds its own time-zero plate" in tool_error(err)


def test_the_module_takes_time_zero():
    import milvastrin

    result = milvastrin.run(EXAMPLES / "growth96_9doses_triplicate.txt",
                            layout=EXAMPLES / "growth96_9doses_triplicate.map.csv",
                            time_zero=EXAMPLES / "growth96_9doses_triplicate_time_zero.txt",
                            seed=1)
    compounds = result.to_dict()["compounds"]
    assert compounds[1]["growth"]["gr_fit"] == "sigmoid"
    frame = result.to_dataframe()
    assert frame["tgi"][0] == ">100"
    assert float(frame["tgi"][1]) == compounds[1]["growth"]["tgi"]
    assert frame["gr_9"][1] == compounds[1]["growth"]["gr"][8]
    assert frame["auc"][0] == compounds[0]["auc"]
