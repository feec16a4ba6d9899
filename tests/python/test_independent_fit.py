# The 17-digit nonlinear results pinned in tests/analysis/nonlinear_run_numbers_test.cpp
# were printed by the program itself. Here SciPy fits the same three-parameter Hill
# curve to the same points by least squares, within the same parameter bounds, and the
# pinned IC50, R² and top must agree with that independent fit.

import pathlib
import re

import numpy
import pytest
from scipy.optimize import least_squares

SOURCE = pathlib.Path(__file__).resolve().parents[2]
PINNED = SOURCE / "tests" / "analysis" / "nonlinear_run_numbers_test.cpp"

# Rows A, B and H of examples/genesis_export.txt; H holds the controls: cells in
# columns 1-9, medium in 10-12. Dose d of a row lies in columns 3d-2..3d.
ROWS = {
    "A": [0.076, 0.078, 0.076, 0.223, 0.218, 0.224, 0.698, 0.680, 0.696, 0.840, 0.845, 0.838],
    "B": [0.077, 0.086, 0.084, 0.214, 0.196, 0.196, 0.554, 0.564, 0.581, 0.799, 0.817, 0.780],
    "H": [0.808, 0.845, 0.855, 0.888, 0.882, 0.886, 0.828, 0.842, 0.836, 0.068, 0.069, 0.053],
}
DOSES = {"A": [100, 10, 1, 0.1], "B": [10, 1, 0.1, 0.01]}

# The program's simplex stops on a small relative change of the residual sum, short
# of the exact minimum: its residual sums lie 0.0005 % to 0.15 % above the least-squares
# minimum on these rows, which moves an IC50 by up to 0.8 % (row B on log10 doses) and
# R² by 2e-5. The tolerances bound that; a wrong point, control, dose shift or model
# moves the numbers further.
IC50_RELATIVE = 1e-2
R2_ABSOLUTE = 5e-5
TOP_ABSOLUTE = 1e-3
SSE_ABOVE_MINIMUM = 2e-3


def pinned_numbers():
    """{(scale, row): (ic50, r2, imax)} read from the C++ test's table."""
    text = PINNED.read_text()
    numbers = {}
    for scale in ("Log10", "Linear"):
        block = re.search(r"\{DoseScale::%s,(.*?)\}\}\}" % scale, text, re.S)
        assert block, "no %s case in %s" % (scale, PINNED)
        values = re.findall(r'"([-0-9.e+]+)"', block.group(1))
        assert len(values) == 12, values
        for i, row in enumerate("AB"):
            ic50, _, _, r2, _, imax = map(float, values[6 * i:6 * i + 6])
            numbers[(scale, row)] = (ic50, r2, imax)
    return numbers


def points(row, scale):
    """The row's well doses on the fitted scale, shifted to start at 0, and % inhibitions."""
    controls = ROWS["H"]
    cells = sum(controls[:9]) / 9
    medium = sum(controls[9:]) / 3
    x, y = [], []
    for d, dose in enumerate(DOSES[row]):
        for absorbance in ROWS[row][3 * d:3 * d + 3]:
            x.append(numpy.log10(dose) if scale == "Log10" else dose)
            inhibition = 100 - 100 * (absorbance - medium) / (cells - medium)
            y.append(min(max(inhibition, 0.0), 100.0))
    x = numpy.array(x)
    shift = max(0.0, -x.min())
    return x + shift, numpy.array(y), shift


def hill(b, x):
    top, ec, slope = b
    # At x = 0 the curve is 0: (ec / 0) ** slope is infinite.
    with numpy.errstate(divide="ignore"):
        return top / (1 + (ec / x) ** slope)


def fit(x, y, ec_high):
    """The least-squares Hill curve: the best of several starts, bounded like the program's."""
    best = None
    for ec in numpy.geomspace(max(x.min(), 1e-3), x.max(), 5):
        for slope in (0.5, 1, 3):
            result = least_squares(lambda b: hill(b, x) - y, [y.max(), ec, slope],
                                   bounds=([0, 0, 0], [100, ec_high, 1000]),
                                   xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000)
            if best is None or result.cost < best.cost:
                best = result
    return best.x


@pytest.mark.parametrize("scale", ["Log10", "Linear"])
@pytest.mark.parametrize("row", ["A", "B"])
def test_pinned_nonlinear_numbers_agree_with_an_independent_fit(scale, row):
    ic50, r2, imax = pinned_numbers()[(scale, row)]
    x, y, shift = points(row, scale)
    ec_high = 100 if scale == "Log10" else max(100, 10 * x.max())
    top, ec, slope = b = fit(x, y, ec_high)
    x50 = ec / (top / 50 - 1) ** (1 / slope)
    expected_ic50 = 10 ** (x50 - shift) if scale == "Log10" else x50 - shift
    residual = y - hill(b, x)
    sst = (y - y.mean()) @ (y - y.mean())
    expected_r2 = 1 - residual @ residual / sst
    assert ic50 == pytest.approx(expected_ic50, rel=IC50_RELATIVE)
    assert r2 == pytest.approx(expected_r2, abs=R2_ABSOLUTE)
    assert imax == pytest.approx(top, abs=TOP_ABSOLUTE)
    # No fit of these points has a smaller residual sum than the least-squares minimum.
    pinned_sse = (1 - r2) * sst
    minimum = residual @ residual
    assert minimum * (1 - 1e-9) <= pinned_sse <= minimum * (1 + SSE_ABOVE_MINIMUM)
