#pragma once

#include <iosfwd>
#include <string>

#include "TGeneralFormatter.h"

// Writes gridcensus's results, one line or record per distinct value in the order
// given: the value, its count, and when asked its share of the counted cells in
// percent and its area. The value is written as printf's %g with `digits`
// significant digits, or with `exact` in the shortest form that reads back as the
// same double (std::to_chars). Text is buffered and written in large pieces; the
// stream's state tells whether the writes succeeded.
class TCensusPrinter {
 public:
  enum class TFormat { Text, Csv, Json };

  struct TLayout {
    TFormat format = TFormat::Text;
    int digits = TGeneralFormatter::kDefaultPrecision;
    bool exact = false;
    bool percent = false;
    bool area = false;

    // Whether the lines are gridtally's, "value count" with the value as %g of
    // the default precision, which TResultPrinter writes as well. A field added
    // to the layout must say here whether it keeps the lines plain.
    bool IsPlain() const {
      return format == TFormat::Text && digits == TGeneralFormatter::kDefaultPrecision && !exact && !percent && !area;
    }
  };

  // `counted` is the number of cells the shares are taken of.
  TCensusPrinter(std::ostream& out, const TLayout& layout, long long counted);
  ~TCensusPrinter();

  TCensusPrinter(const TCensusPrinter&) = delete;
  TCensusPrinter& operator=(const TCensusPrinter&) = delete;

  // One value; NaN is written "nan" (a string in JSON), as are the infinities, and
  // so is a share or an area that is not finite.
  void Line(double value, long long count, double area);
  // Writes what is buffered and ends the list.
  void Finish();

 private:
  void Value(double value, bool quoteNonFinite);
  void Number(double value);
  void Flush();

  std::ostream& MbrOut;
  TLayout MbrLayout;
  double MbrCounted;
  std::string MbrText;
  bool MbrFirstRecord = true;
};
