# milvastrin.fit against SciPy: the same four-parameter curve on the dose, fitted by
# bounded least squares from many starts. The sum of squares must match the best of
# them, the parameters too where the data determine them.

import math

import numpy
import pytest
from scipy.optimize import least_squares

import milvastrin

DOSES = numpy.repeat([0, 0.94, 1.88, 3.75, 7.5, 15, 30], 3)


def curve(p, d):
    b0, b1, ec50, slope = p
    with numpy.errstate(divide="ignore"):
        g = numpy.where(d > 0, 1 / (1 + (ec50 / numpy.where(d > 0, d, 1)) ** slope), 0.0)
    return b0 + (b1 - b0) * g


def scipy_best(d, y):
    low, high = y.min(), y.max()
    r = high - low
    lo = [low - r, low - r, d[d > 0].min() / 1000, 0.1]
    hi = [high + r, high + r, d.max() * 1000, 20]
    best = None
    for e in numpy.geomspace(lo[2] * 10, hi[2] / 10, 9):
        for s in (0.3, 1, 3, 10):
            start = numpy.clip([y[d == d.min()].mean(), y[d == d.max()].mean(), e, s], lo, hi)
            fit = least_squares(lambda p: curve(p, d) - y, start, bounds=(lo, hi),
                                xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000)
            if best is None or fit.cost < best.cost:
                best = fit
    return best


@pytest.mark.parametrize("truth, noise, seed", [
    ((8, 0.5, 3, 3), 0.4, 1),
    ((100, 5, 2, 1.2), 4, 2),
    ((1, 12, 5, 2), 0.5, 3),
])
def test_fit_matches_a_multi_start_scipy_fit(truth, noise, seed):
    rng = numpy.random.default_rng(seed)
    y = curve(truth, DOSES) + rng.normal(0, noise, DOSES.size)
    ours = milvastrin.fit(DOSES, y)
    best = scipy_best(DOSES, y)
    rss = 2 * best.cost
    assert ours["rss"] == pytest.approx(rss, rel=1e-6)
    for key, value in zip(("b0", "b1", "ec50", "slope"), best.x):
        assert ours[key] == pytest.approx(value, rel=1e-4)
    assert ours["n"] == DOSES.size and ours["df"] == DOSES.size - 4
    assert ours["sigma"] == pytest.approx(math.sqrt(rss / ours["df"]), rel=1e-6)
    # Standard errors from the Jacobian at the optimum.
    jac = best.jac
    cov = numpy.linalg.inv(jac.T @ jac) * rss / ours["df"]
    se = numpy.sqrt(numpy.diag(cov))
    for key, value in zip(("b0", "b1", "ec50", "slope"), se):
        assert ours["se"][key] == pytest.approx(value, rel=5e-3)


def test_fit_takes_lists_arrays_and_data_frames():
    y = list(curve((8, 0.5, 3, 3), DOSES))
    from_lists = milvastrin.fit(list(DOSES), y)
    assert milvastrin.fit(numpy.asarray(DOSES), numpy.asarray(y)) == from_lists
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame({"conc": DOSES, "rootl": y})
    assert milvastrin.fit(frame, dose="conc", response="rootl") == from_lists
    with pytest.raises(ValueError):
        milvastrin.fit([1, -2, 3], [1, 2, 3])


@pytest.mark.parametrize("doses, responses, text", [
    ([], [], "no points to fit"),
    ([10], [0.5], "the fit needs two different positive doses"),
    ([0, 0, 0], [1, 0.5, 0.1], "the fit needs two different positive doses"),
    ([5, 5, 5], [1, 0.5, 0.1], "the fit needs two different positive doses"),
    ([0, 1, 10, 100], [1e308, 0.9, 0.5, 0.1], "the responses are too large to fit"),
    (list(DOSES), [0.7] * len(DOSES), "the responses do not change with the dose"),
])
def test_a_series_without_a_fit_raises_the_tools_text(cli, tmp_path, doses, responses, text):
    for model in ("hill4", "hill3"):
        with pytest.raises(milvastrin.MilvastrinError, match="^fit: " + text + "$"):
            milvastrin.fit(doses, responses, model=model)
    if doses:
        table = tmp_path / "t.csv"
        table.write_text("dose,response\n" + "".join(
            "%r,%r\n" % (d, r) for d, r in zip(doses, responses)))
        status, _, err = cli("fit", table)
        assert status == 2 and err == "milvastrin-cli: %s: %s\n" % (table, text)
