/*
 * Holds fixed lists of dose sequences and hands out the list for an X scale. Each entry is one
 * string of four doses, from highest to lowest, separated by "; ". The arrays are constexpr and
 * their strings are literals, so a returned span and its pointers stay valid for the program's
 * whole run.
 */
#include "ui/dose_sequence_tables.h"

#include <array>

namespace milvastrin {
namespace {

// Each linear sequence steps down evenly by a quarter of its top dose, e.g. 2000, 1500, 1000, 500
// in steps of 500.
constexpr std::array<const char*, 10> kLinear{"2000; 1500; 1000; 500",
                                              "1000; 750; 500; 250",
                                              "400; 300; 200; 100",
                                              "200; 150; 100; 50",
                                              "40; 30; 20; 10",
                                              "20; 15; 10; 5",
                                              "16; 12; 8; 4",
                                              "12; 9; 6; 3",
                                              "8; 6; 4; 2",
                                              "4; 3; 2; 1"};

constexpr std::array<const char*, 14> kLog10{"1000; 100; 10; 1",
                                             "100; 10; 1; 0.1",
                                             "10; 1; 0.1; 0.01",
                                             "1; 0.1; 0.01; 0.001",
                                             "0.1; 0.01; 0.001; 0.0001",
                                             "0.01; 0.001; 0.0001; 0.00001",
                                             "0.001; 0.0001; 0.00001; 0.000001",
                                             "1000; 500; 250; 100",
                                             "100; 50; 25; 10",
                                             "10; 5; 2.5; 1",
                                             "1; 0.5; 0.25; 0.1",
                                             "0.1; 0.05; 0.025; 0.01",
                                             "0.01; 0.005; 0.0025; 0.001",
                                             "0.001; 0.0005; 0.00025; 0.0001"};

// Each step divides by five, e.g. 3125, 625, 125, 25.
constexpr std::array<const char*, 7> kLog5{
    "3125; 625; 125; 25", "625; 125; 25; 5",     "125; 25; 5; 1",           "25; 5; 1; 0.2",
    "5; 1; 0.2; 0.04",    "1; 0.2; 0.04; 0.008", "0.2; 0.04; 0.008; 0.0016"};

// Each step halves, e.g. 1024, 512, 256, 128.
constexpr std::array<const char*, 12> kLog2{
    "1024; 512; 256; 128", "512; 256; 128; 64", "256; 128; 64; 32",    "128; 64; 32; 16",
    "64; 32; 16; 8",       "32; 16; 8; 4",      "16; 8; 4; 2",         "8; 4; 2; 1",
    "4; 2; 1; 0.5",        "2; 1; 0.5; 0.25",   "1; 0.5; 0.25; 0.125", "0.5; 0.25; 0.125; 0.0625"};

}  // namespace

std::span<const char* const> DoseSequencesFor(DoseScale scale) {
  switch (scale) {
    case DoseScale::Linear:
      return kLinear;
    case DoseScale::Log10:
      return kLog10;
    case DoseScale::Log5:
      return kLog5;
    case DoseScale::Log2:
      return kLog2;
  }
  // Reached only for a value outside the four enumerators, such as one cast from an index out of
  // range; that value gets the log10 list.
  return kLog10;
}

}  // namespace milvastrin
