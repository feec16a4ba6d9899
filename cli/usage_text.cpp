/*
 * Supplies the fixed --help text of milvastrin-cli: its commands, options, defaults and exit
 * statuses, all in one literal that is returned as it stands.
 */
#include "cli/usage_text.h"

namespace milvastrin {

// Nothing is computed or configured at run time: each call returns a new std::string holding the
// same text, so changes to option defaults or ranges elsewhere must be copied here by hand.
std::string UsageText() {
  // The raw literal keeps backslashes and quotes as written, such as "\" in the --csv-delimiter
  // list and the quoted --compound example. The text starts at "Usage:" and ends with one newline,
  // because the closing )" is on a line of its own. Exit status 3 is kExitResultsDiffer. The
  // Calculation options, --discard, --set and --seed are the names in kCalculationOptions: giving
  // any of them when running a .mva file skips the comparison. The note that nonlinear always fits
  // on linear matches RunSavedAnalysis forcing the linear y-scale for that method. --csv-line
  // counts from 1 here, as SourceOf's minus one expects.
  return R"(Usage: milvastrin-cli PLATE_FILE... [options]
       milvastrin-cli --table TABLE [--table TABLE...] [options]
       milvastrin-cli pool RESULTS... [--format F] [--pool-include-extrapolated]
       milvastrin-cli fit TABLE.csv [--columns dose=C,response=C,name=C]
                      [--model hill4|hill3] [--level Y] [--format text|json|csv]
       milvastrin-cli split-table TABLE --out DIR [--chunk-plates N] [table options]

Computes the IC50 values of 96-well plate files: plate-reader exports, or any
delimited text file (8 lines of 12 values, see --csv-*; 16 lines of 24 or 32
of 48 with a 384- or 1536-well plate map, see --layout); - reads one plate from standard input. Several files run with the same options, on all cores,
and their results are printed in the order given, each as soon as it is done.
"pool" pools the results of earlier runs saved with --format json or jsonl.
"fit" fits the four-parameter curve (hill3: bottom 0) to each series of a
dose,response[,name] table and gives the dose at --level (default: halfway
between b0 and b1); see docs/fit.md.
"split-table" writes a table's plates as DIR/0001.csv, ... of N whole plates
each (default 50) and lists them; run each with --table CHUNK --chunk-of TABLE.

Plate layout:
  --control ROW             row of the controls, A..H: cells in columns 1-9,
                            medium in columns 10-12
  --compound ROW=NAME@DOSES a compound row with its four doses, highest first;
                            repeatable, e.g. --compound "B=Cisplatin@1000; 100; 10; 1"
                            (--control and --compound: the fixed design)
  --layout FILE             a plate map (CSV: well,type,name,dose) in place of
                            --control and --compound: any layout of a 96-,
                            384- or 1536-well plate (see docs/layouts.md)
  --time-zero FILE          the plate read when the drug was added, read like
                            the plate: GI50, TGI, LC50 and GR metrics per
                            compound (see docs/growth.md)
Long tables (one line per well reading of many plates, see docs/tables.md):
  --table FILE              run each plate of a CSV table (columns plate, well,
                            value, type, name, dose) with the map its lines
                            give; repeatable; not with plate files
  --columns plate=X,...     the table's names of those columns
  --types cells=W,...       the table's own type words (cells, medium,
                            compound, empty; * matches any run; first match
                            wins; a line no rule matches is skipped)
  --plate-size N            96 | 384 | 1536: the plates' size (needed when
                            wells are positions counted row-wise from 1)
  --unsorted                a plate's lines may be spread over the table
                            (held in memory); by default they are together
  --max-table-size S        largest table read, e.g. 500M (default 4G)
  --chunk-of TABLE          the --table is a chunk of TABLE written by
                            split-table: records and messages name TABLE
                            and its lines
Calculation:
  --method M                two-point | linear | nonlinear (default nonlinear)
  --model C                 curve of the nonlinear method: hill3 (no bottom,
                            default) | hill4 (the bottom fitted too)
  --y-scale S               linear | probit | logit | log10 (default linear;
                            nonlinear always fits on linear)
  --x-scale S               linear | log10 | log5 | log2 (default log10)
  --ic50 T                  absolute | relative (default absolute)
  --upper N                 upper threshold of the two-point method, 51..65 (52)
  --lower N                 lower threshold of the two-point method, 35..49 (48)
  --outlier-sd N            outlier threshold in SD, 1..3 (default 2)
  --discard-outliers        leave outliers out of the statistics and fits
  --units U                 mg/ml ug/ml ng/ml pg/ml mM uM nM pM (default ug/ml)
  --digits N                digits of the IC50 texts, 0..19 (default 2)
  --seed N                  seed of the bootstrap (default: from the clock;
                            the seed used is in every output)
Wells:
  --discard WELL[,WELL...]  exclude wells by hand, e.g. --discard B3,C12
                            (A1..H12; A1..P24, A1..AF48 with larger maps)
  --set WELL=VALUE          replace a well's absorbance, repeatable
Delimited files:
  --csv-line N              line of plate row A, from 1 (default 1)
  --csv-start P             field where the 12 values begin, 1..50 (default 1)
  --csv-delimiter C         ; , - . / \ space or tab (default ;); with tab every
                            tab separates a field, empty fields count
  --reference-start P       subtract the reference block whose first value is
                            at field P of the same lines (e.g. 660 nm from 562 nm)
Output:
  --format F                text | json | jsonl | csv (default text); jsonl:
                            one line per plate file
  --no-header               CSV without its header line
  --pool                    after the plates, the geometric mean IC50 of each
                            compound found on two or more plates, with its
                            95% confidence interval
  --pool-include-extrapolated
                            pool IC50s outside the tested doses too (they are
                            left out and counted apart by default)
  --threads N               plates run at once, 0 = all cores (default 0)
  --quiet, -q               no progress line on a terminal
  --report FILE.pdf         also write the report as an A4 PDF (one page, or
                            with --layout as many as the compounds need)
  --graphs DIR              also write each compound's graph as DIR/<row>.<format>
                            (with --layout DIR/<NN>_<name>.<format>, NN its
                            place in the map)
  --graph-format F          png | svg | pdf, the graphs' format (default png)
  --csv-file FILE.csv       also write the results as --format csv does, from
                            the same runs (one run gives JSON and CSV)
  --save-analysis FILE.mva  also save the whole analysis (plate as read, edits,
                            options, results); "milvastrin-cli FILE.mva" runs
                            it again and checks that its results reproduce
                            (--report, --graphs and --save-analysis take one
                            plate file and write only to a regular file or a
                            new name)
  --help, --version
Test information of the report (defaults: what the file gives, today's date):
  --test-name T  --test-date D  --cell-line L  --researcher R
  --cell-concentration C  --wavelength W  --comments C

Exit status: 0 the run completed, 1 the run stopped, 2 bad usage or input
or an output that could not be written, 3 a saved analysis whose results no
longer reproduce.
With several files: 2 if any file could not be used, else 1 if any run
stopped, else 0.
)";
}

}  // namespace milvastrin
