/*
 * Builds axes for TMap: PointsToIntervals turns cell centres into cell edges and IntervalsToPoints
 * turns edges back into centres, each returning a new caller-owned axis, while SteppedAxis lays
 * out the regular axis by repeated addition.
 */
#include "TAxisTools.h"

#include <cmath>
#include <memory>

#include "TAxis.h"
#include "TPoint.h"

TAxis* TAxisTools::PointsToIntervals(const TAxis* axis, char which) {
  const long n = axis->GetSize();
  const TPoint* first = axis->GetPoint(0);
  const TPoint* last = axis->GetPoint(n - 1);
  const double r = axis->GetResolution();
  const double h = r * 0.5;

  const double x = first->GetX() - h;
  double y;
  double step;
  // Example: Y centres 10, 9, 8 at resolution 1 are descending, so y = 10.5, step = -1 and the
  // edges become 10.5, 9.5, 8.5, 7.5.
  const bool descending = first->GetY() > last->GetY() || (n == 1 && which == 'Y');
  if (descending) {
    y = first->GetY() + h;
    step = which == 'Y' ? -r : r;
  } else {
    y = first->GetY() - h;
    step = r;
  }
  return which == 'X' ? SteppedAxis(r, n + 1, 'X', x, step, y) : SteppedAxis(r, n + 1, 'Y', y, step, x);
}

TAxis* TAxisTools::IntervalsToPoints(const TAxis* axis, char /*which*/) {
  const long n = axis->GetSize();
  auto result = std::make_unique<TAxis>(axis->GetResolution());
  // These two calls only check the range: an empty axis throws here before anything is built.
  axis->GetPoint(0);
  axis->GetPoint(n - 1);
  if (n > 1) result->MbrVecPoints.reserve(static_cast<std::size_t>(n) - 1);
  for (long i = 0; i + 1 < n; ++i) {
    const TPoint* a = axis->MbrVecPoints[i];
    const TPoint* b = axis->MbrVecPoints[i + 1];
    // Example: X edges 0 and 1 give a centre at X 0.5, and Y moves half the spacing south.
    result->AddPoint(new TPoint(a->GetX() + std::fabs(b->GetX() - a->GetX()) * 0.5,
                                a->GetY() - std::fabs(b->GetY() - a->GetY()) * 0.5));
  }
  return result.release();
}

TAxis* TAxisTools::SteppedAxis(double resolution, long count, char which, double start, double step, double other,
                               TStepFrom from) {
  auto axis = std::make_unique<TAxis>(resolution, count);
  double ordinate = start;
  for (long k = 0; k < count; ++k) {
    // When filling from the last point, k = 0 writes slot count - 1, so start lands in the last
    // point.
    const long slot = from == TStepFrom::FirstPoint ? k : count - 1 - k;
    axis->MbrVecPoints[slot] = which == 'X' ? new TPoint(ordinate, other) : new TPoint(other, ordinate);
    ordinate += step;
  }
  return axis.release();
}
