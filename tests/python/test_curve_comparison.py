# Curves compared, against SciPy: the same models (each curve its own four
# parameters; one EC50 for both; one curve for both; optionally one slope, or
# parameters held) fitted within the same bounds by SciPy's bounded least squares
# from a grid of starts over every nonlinear parameter, the F tests and the EC50
# ratio's t interval computed from those fits. Ratios and their limits must agree
# to 1e-6 relative, p-values to 1e-6.

import itertools
import json
import math
import pathlib

import numpy
import pytest
from scipy.optimize import least_squares
from scipy.stats import f as f_distribution
from scipy.stats import t as t_distribution

import milvastrin

SOURCE = pathlib.Path(__file__).resolve().parents[2]

DOSES = numpy.repeat([0, 0.1, 0.3, 1, 3, 10, 30, 100], 2)
NAMES = ("bottom", "top", "ec50", "slope")


def curve(bottom, top, ec50, slope, d):
    with numpy.errstate(divide="ignore", over="ignore"):
        g = numpy.where(d > 0, 1 / (1 + (ec50 / numpy.where(d > 0, d, 1)) ** slope), 0.0)
    return bottom + (top - bottom) * g


def simulated(truth, seed, noise=3.0):
    rng = numpy.random.default_rng(seed)
    return curve(*truth, DOSES) + rng.normal(0, noise, DOSES.size)


class Model:
    """Two curves on stacked data; a parameter is shared, held or each curve's own.

    The EC50 is fitted as its natural log. Bounds as the program's for a pair:
    bottom and top within the pooled responses' range widened by the range on
    both sides, EC50 from a thousandth of the lowest to a thousand times the
    highest positive dose, slope 0.1..20."""

    def __init__(self, y_a, y_b, shared, held, one_curve=False):
        self.y = numpy.concatenate([y_a, y_b])
        self.d = numpy.concatenate([DOSES, DOSES])
        self.which = numpy.repeat([0, 1], DOSES.size)
        low, high = self.y.min(), self.y.max()
        spread = high - low
        positive = DOSES[DOSES > 0]
        box = {"bottom": (low - spread, high + spread), "top": (low - spread, high + spread),
               "ec50": (math.log(positive.min() / 1000), math.log(positive.max() * 1000)),
               "slope": (0.1, 20.0)}
        self.held = {k: (math.log(v) if k == "ec50" else v) for k, v in held.items()}
        # (curve, parameter) -> index in the fitted vector
        self.index = {}
        self.low, self.high, self.kinds = [], [], []
        for c in (0, 1):
            for name in NAMES:
                if name in self.held:
                    continue
                if one_curve or name in shared:
                    if c == 1:
                        self.index[(1, name)] = self.index[(0, name)]
                        continue
                self.index[(c, name)] = len(self.low)
                self.low.append(box[name][0])
                self.high.append(box[name][1])
                self.kinds.append((c, name))

    def values(self, theta, c):
        v = [theta[self.index[(c, n)]] if (c, n) in self.index else self.held[n] for n in NAMES]
        v[2] = math.exp(v[2])
        return v

    def residuals(self, theta):
        r = numpy.empty_like(self.y)
        for c in (0, 1):
            mask = self.which == c
            r[mask] = curve(*self.values(theta, c), self.d[mask]) - self.y[mask]
        return r

    def starts(self):
        grids = []
        for c, name in self.kinds:
            both = self.index.get((1, name)) == self.index[(0, name)]
            d, y = (self.d, self.y) if both else (DOSES, self.y[self.which == c])
            if name == "bottom":
                grids.append([y[d == 0].mean()])
            elif name == "top":
                grids.append([y[d == d.max()].mean()])
            elif name == "ec50":
                grids.append(numpy.log(numpy.geomspace(0.1, 100, 5)))
            else:
                grids.append([0.7, 2.5])
        for start in itertools.product(*grids):
            yield numpy.clip(start, self.low, self.high)

    def fit(self):
        best = None
        for start in self.starts():
            fit = least_squares(self.residuals, start, bounds=(self.low, self.high),
                                xtol=1e-13, ftol=1e-13, gtol=1e-13, max_nfev=2000)
            if best is None or fit.cost < best.cost:
                best = fit
        self.theta = best.x
        self.jac = best.jac
        self.rss = 2 * best.cost
        self.params = len(self.low)
        return self


def reference(y_a, y_b, shared=(), held=None, determined=True):
    held = held or {}
    full = Model(y_a, y_b, shared, held).fit()
    n = 2 * DOSES.size
    df2 = n - full.params
    result = {"df2": df2}
    if determined:
        ratio = full.values(full.theta, 0)[2] / full.values(full.theta, 1)[2]
        result["ec50_ratio"] = ratio
        ia, ib = full.index[(0, "ec50")], full.index[(1, "ec50")]
        cov = numpy.linalg.inv(full.jac.T @ full.jac) * full.rss / df2
        se = math.sqrt(cov[ia, ia] + cov[ib, ib] - 2 * cov[ia, ib])
        spread = t_distribution.ppf(0.975, df2) * se
        result["ratio_ci"] = [ratio * math.exp(-spread), ratio * math.exp(spread)]

    def test(nested):
        df1 = full.params - nested.params
        f = (max(nested.rss - full.rss, 0) / df1) / (full.rss / df2)
        return f, df1, f_distribution.sf(f, df1, df2)

    result["f"], result["df1"], result["p_same_ec50"] = test(
        Model(y_a, y_b, tuple(shared) + ("ec50",), held).fit())
    result["f_same_curve"], result["df1_same_curve"], result["p_same_curve"] = test(
        Model(y_a, y_b, shared, held, one_curve=True).fit())
    return result


def ours(y_a, y_b, **options):
    (comparison,) = milvastrin.compare({"A": (DOSES, y_a), "B": (DOSES, y_b)}, **options)
    return comparison


FULL = (0, 100, 3, 1.2)
PAIRS = {
    "equal curves": (FULL, FULL, True),
    "shifted": (FULL, (0, 100, 12, 1.2), True),
    "different slopes": (FULL, (0, 100, 3, 2.5), True),
    "one flat": (FULL, (2, 2.5, 3, 1), False),
}


@pytest.mark.parametrize("options", [{}, {"shared": "slope"}, {"fix": {"bottom": 0, "top": 100}}],
                         ids=["own", "shared-slope", "fixed-plateaus"])
@pytest.mark.parametrize("pair", PAIRS, ids=list(PAIRS))
def test_comparison_matches_scipy(pair, options):
    truth_a, truth_b, determined = PAIRS[pair]
    y_a, y_b = simulated(truth_a, 11), simulated(truth_b, 12)
    got = ours(y_a, y_b, **options)
    want = reference(y_a, y_b, ("slope",) if options.get("shared") else (), options.get("fix"),
                     determined)
    assert (got["a"], got["b"]) == ("A", "B")
    for key in ("df1", "df2", "df1_same_curve"):
        assert got[key] == want[key], key
    for key in ("p_same_ec50", "p_same_curve"):
        assert got[key] == pytest.approx(want[key], abs=1e-6), key
    for key in ("f", "f_same_curve"):
        assert got[key] == pytest.approx(want[key], rel=1e-6, abs=1e-9), key
    # A flat curve's EC50 is not determined by its data: its ratio is not compared.
    if determined:
        assert got["ec50_ratio"] == pytest.approx(want["ec50_ratio"], rel=1e-6)
        assert got["ratio_ci"] == pytest.approx(want["ratio_ci"], rel=1e-6)


def test_compare_to_one_reference_and_refusals():
    curves = {name: simulated((0, 100, ec50, 1.2), seed)
              for name, ec50, seed in (("ref", 3, 1), ("x", 6, 2), ("y", 1, 3))}
    series = {name: (DOSES, y) for name, y in curves.items()}
    every = milvastrin.compare(series)
    assert [(c["a"], c["b"]) for c in every] == [("ref", "x"), ("ref", "y"), ("x", "y")]
    against = milvastrin.compare(series, to="ref")
    assert [(c["a"], c["b"]) for c in against] == [("x", "ref"), ("y", "ref")]
    # The same pair asked the other way round: the inverse ratio, the same tests.
    assert against[0]["ec50_ratio"] == pytest.approx(1 / every[0]["ec50_ratio"], rel=1e-9)
    assert against[0]["p_same_ec50"] == pytest.approx(every[0]["p_same_ec50"], abs=1e-12)
    with pytest.raises(milvastrin.MilvastrinError, match="no series is named"):
        milvastrin.compare(series, to="nobody")
    with pytest.raises(milvastrin.MilvastrinError, match="slope"):
        milvastrin.compare(series, shared="top")
    with pytest.raises(milvastrin.MilvastrinError, match="above 0"):
        milvastrin.compare(series, fix={"ec50": 0})


def test_held_parameters_have_no_standard_error():
    y = simulated(FULL, 5)
    free = milvastrin.fit(DOSES, y)
    held = milvastrin.fit(DOSES, y, fix={"bottom": 0, "top": 100})
    assert (held["b0"], held["b1"]) == (0, 100)
    assert held["se"]["b0"] is None and held["se"]["b1"] is None
    assert held["se"]["ec50"] > 0 and held["se"]["slope"] > 0
    assert held["df"] == free["df"] + 2
    assert held["rss"] >= free["rss"]
    slope = milvastrin.fit(DOSES, y, fix={"slope": 1})
    assert slope["slope"] == 1 and slope["se"]["slope"] is None and slope["df"] == free["df"] + 1


def test_the_tool_gives_the_module_comparisons_in_json_csv_and_text(tmp_path, cli, cli_json):
    curves = {"ref": simulated((0, 100, 3, 1.2), 1), 'x, "q"': simulated((0, 100, 9, 1.2), 2)}
    table = tmp_path / "pairs.csv"
    lines = ["name,dose,response"]
    for name, y in curves.items():
        quoted = '"%s"' % name.replace('"', '""')
        lines += ["%s,%r,%r" % (quoted, float(d), float(r)) for d, r in zip(DOSES, y)]
    table.write_text("\n".join(lines) + "\n")
    args = ("fit", table, "--compare-to", "ref", "--shared", "slope", "--fix", "bottom=0")
    module = milvastrin.compare({n: (DOSES, y) for n, y in curves.items()}, to="ref",
                                shared="slope", fix={"bottom": 0})
    assert cli_json(*args)["comparisons"] == module
    status, out, err = cli(*args, "--format", "jsonl")
    assert status == 0, err
    # Every line one JSON value: no blank line between them.
    lines = [json.loads(line) for line in out.splitlines()]
    assert [line["comparison"] for line in lines if "comparison" in line] == module
    status, out, err = cli(*args, "--format", "csv")
    assert status == 0, err
    fits, comparisons = out.split("\n\n")
    assert fits.splitlines()[0].startswith("name,n,b0")
    header, row = comparisons.splitlines()
    assert header == ("a,b,ec50_ratio,ratio_ci_low,ratio_ci_high,p_same_ec50,p_same_curve,"
                      "f,df1,df2,f_same_curve,df1_same_curve")
    assert row.startswith('"x, ""q""",ref,')
    cells = row.split(",")[-10:]
    assert float(cells[0]) == pytest.approx(module[0]["ec50_ratio"], rel=1e-15)
    assert float(cells[3]) == pytest.approx(module[0]["p_same_ec50"], rel=1e-15)
    status, out, _ = cli(*args)
    assert status == 0 and "Curves compared (one slope" in out and 'x, "q" vs ref' in out
    # Options of comparisons without --compare, and a reference that is not there.
    for bad, message in ((("--shared", "slope"), "needs --compare"),
                         (("--compare-to", "nobody"), "no series is named"),
                         (("--fix", "slope=0"), "above 0"),
                         (("--fix", "height=3"), "bottom=, top=, ec50= or slope=")):
        status, _, err = cli("fit", table, *bad)
        assert status == 2 and message in err, (bad, err)


def test_plate_compounds_are_compared_as_their_points_are():
    plate = SOURCE / "examples" / "plate96_10doses_duplicate.txt"
    layout = SOURCE / "examples" / "plate96_10doses_duplicate.map.csv"
    result = milvastrin.run(plate, layout=layout, model="hill4", seed=1, compare="Cisplatin",
                            shared="slope")
    names = [c["name"] for c in result.compounds]
    assert [(c["a"], c["b"]) for c in result.comparisons] == [
        (name, "Cisplatin") for name in names if name != "Cisplatin"]
    assert all(0 < c["ec50_ratio"] and c["p_same_ec50"] is not None for c in result.comparisons)
    # Each curve its own: the ratio is that of the compounds' own hill4 curves
    # (the same points, unclamped, within the same plate bounds).
    own = milvastrin.run(plate, layout=layout, model="hill4", seed=1, compare=True)
    ec50 = {c["name"]: c["curve"]["ec50"] for c in own.compounds}
    assert len(own.comparisons) == len(names) * (len(names) - 1) // 2
    for c in own.comparisons:
        assert c["ec50_ratio"] == pytest.approx(ec50[c["a"]] / ec50[c["b"]], rel=1e-6)
    assert milvastrin.run(plate, layout=layout, model="hill4", seed=1).comparisons is None
    with pytest.raises(milvastrin.MilvastrinError, match="needs --compare"):
        milvastrin.run(plate, layout=layout, shared="slope")
    missing = milvastrin.run(plate, layout=layout, model="hill4", seed=1, compare="nobody")
    assert missing.comparisons == []
    assert any("no series is named" in m["text"] for m in missing.messages)


def test_plate_hill4_with_held_parameters(tmp_path, cli):
    plate = SOURCE / "examples" / "plate96_10doses_duplicate.txt"
    layout = SOURCE / "examples" / "plate96_10doses_duplicate.map.csv"
    free = milvastrin.run(plate, layout=layout, model="hill4", seed=1)
    held = milvastrin.run(plate, layout=layout, model="hill4", seed=1,
                          fix={"bottom": 0, "slope": 1.5})
    assert held.settings["fix"] == {"bottom": 0, "slope": 1.5}
    assert "fix" not in free.settings
    for f, h in zip(free.compounds, held.compounds):
        assert (h["curve"]["bottom"], h["curve"]["slope"]) == (0, 1.5)
        assert h["se"]["bottom"] is None and h["se"]["slope"] is None
        assert h["se"]["top"] > 0 and h["se"]["ec50"] > 0
        assert h["df"] == f["df"] + 2 and h["rss"] >= f["rss"] * (1 - 1e-12)
    # The analysis file keeps the held values: run again, it gives the same.
    saved = tmp_path / "held.mva"
    status, _, err = cli(plate, "--layout", layout, "--model", "hill4", "--seed", "1",
                         "--fix", "bottom=0,slope=1.5", "--save-analysis", saved, "-q")
    assert status == 0, err
    status, out, err = cli(saved, "-q", "--format", "json")
    assert status == 0, err
    again = json.loads(out)
    assert again["settings"]["fix"] == {"bottom": 0, "slope": 1.5}
    assert again["compounds"] == held.compounds
    status, _, err = cli(plate, "--layout", layout, "--fix", "top=100")
    assert status == 2 and "needs --model hill4" in err
