/*
 * Copies a loaded plate's origin, reading settings and hash into a PlateSource, and its imported
 * grid, captions and failed wells into a PlateAsRead, for an analysis file to keep.
 */
#include "runs/plate_source.h"

namespace milvastrin {

PlateSource SourceOf(const LoadedPlate& loaded) {
  PlateSource source;
  source.FileName = loaded.path;
  source.AbsolutePath = loaded.absolutePath;
  source.Kind = loaded.kind;
  // The reading's 1-based CSV line is stored 0-based; PlateDifference adds the 1 back when reading
  // the file again.
  source.CsvFirstRow = loaded.reading.CsvLine - 1;
  source.CsvStartPosition = loaded.reading.CsvStart;
  source.CsvDelimiter = loaded.reading.CsvDelimiter;
  // A reference block is kept only for delimited files; other kinds leave it unset.
  if (loaded.kind == ImportKind::DelimitedText)
    source.ReferenceStart = loaded.reading.ReferenceStart;
  source.Sha256 = loaded.sha256;
  source.ModificationTime = loaded.modificationTime;
  return source;
}

PlateAsRead AsReadOf(const LoadedPlate& loaded) {
  const PlateImport& import = loaded.import;
  PlateAsRead plate;
  plate.Rows = import.Rows;
  plate.Columns = import.Columns;
  plate.ColumnCaptions = import.ColumnCaptions;
  plate.RowCaptions = import.RowCaptions;
  plate.WellTexts = import.WellTexts;
  plate.Absorbances = import.Absorbances;
  plate.FailedWells = import.FailedWells;
  return plate;
}

}  // namespace milvastrin
