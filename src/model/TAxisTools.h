#pragma once

class TAxis;

// Conversions between an axis of cell centres and an axis of cell edges.
// Both only read their input and return a new axis, owned by the caller, with the
// input's resolution; every point of the result is a new TPoint.
class TAxisTools {
 public:
  // The edge axis of a centre axis: one point more. Only the first point, the last
  // point's Y (for the direction) and the resolution are read, so the result is
  // always regular. A descending Y axis read with 'Y' gives descending edges, and so
  // does a one-point axis read with 'Y' (rows run from north to south). Throws
  // "Index is out of range in TAxis::GetPoint" for an empty axis.
  static TAxis* PointsToIntervals(const TAxis* axis, char which);

  // The centre axis of an edge axis: one point fewer; each centre lies half the
  // spacing east and south of the lower-index edge. The selector has no influence.
  // Throws "Index is out of range in TAxis::GetPoint" for an empty axis.
  static TAxis* IntervalsToPoints(const TAxis* axis, char which);

  // Which point of a stepped axis receives the starting ordinate.
  enum class TStepFrom { FirstPoint, LastPoint };

  // A new axis (owned by the caller) of `count` points and the given resolution.
  // The ordinate that `which` selects is `start` in the first point and, in each
  // next point, the previous one plus `step`: ordinates advance by repeated
  // addition, never by multiplying an index, in every axis the library lays out.
  // The other ordinate is `other` in every point. From the last point, the axis is
  // filled backwards: the last point holds `start`. Throws "Size is negative in
  // TAxis::TAxis" for a negative count.
  static TAxis* SteppedAxis(double resolution, long count, char which, double start, double step, double other,
                            TStepFrom from = TStepFrom::FirstPoint);
};
