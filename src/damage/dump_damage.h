#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace mirtal {

inline constexpr std::size_t kDumpInputCount = 11;
inline constexpr std::size_t kDumpResultCount = 6;

// What the user states about the dump, in the order of its input boxes.
struct DumpInputs {
  double M = 0;      // accumulated waste, thousand tonnes
  double S = 0;      // area taken by the dump, hectares
  double Cland = 0;  // cost of new land in place of the spoiled land, tenge per hectare
  double Kext = 0;   // extremity factor
  double Z1 = 0;     // mechanised digging, tenge
  double Z2 = 0;     // removal of the polluted soil, tenge
  double Z3 = 0;     // recultivation, tenge
  double Uw = 0;     // specific damage to water resources, tenge per tonne
  double Us = 0;     // specific damage to soils, tenge per tonne
  double Ua = 0;     // specific damage to atmospheric air, tenge per tonne
  double Kpr = 0;    // reduction factor for construction firms
};

// The six figures in tenge, each as it is held in a double.
struct DumpDamage {
  double Dw = 0;
  double Ds = 0;
  double Da = 0;
  double Denv = 0;
  double Zliq = 0;
  double Dtotal = 0;
};

using DumpInputTexts = std::array<std::string, kDumpInputCount>;
using DumpResultTexts = std::array<std::string, kDumpResultCount>;

// Converts every text in box order, so the first bad box is the one reported.
DumpInputs ReadDumpInputs(const DumpInputTexts& texts, char separator);

// Fails with "Floating point overflow" when a figure leaves the double range.
DumpDamage ComputeDumpDamage(const DumpInputs& in);

// Number texts in the order Dw, Ds, Da, Denv, Zliq, Dtotal.
DumpResultTexts DumpDamageTexts(const DumpDamage& damage, char separator);

// The whole "Расчет": all inputs read, all six figures computed, only then the texts.
DumpResultTexts CalculateDumpDamage(const DumpInputTexts& texts, char separator);

}  // namespace mirtal
