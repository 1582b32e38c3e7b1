#include "damage/dump_damage.h"

#include "core/fault.h"
#include "core/numbers.h"

namespace mirtal {

DumpInputs ReadDumpInputs(const DumpInputTexts& texts, char separator) {
  DumpInputs in;
  double* const fields[kDumpInputCount] = {&in.M,  &in.S,  &in.Cland, &in.Kext, &in.Z1, &in.Z2,
                                           &in.Z3, &in.Uw, &in.Us,    &in.Ua,   &in.Kpr};
  for (std::size_t i = 0; i < kDumpInputCount; ++i) *fields[i] = TextToNumber(texts[i], separator);
  return in;
}

DumpDamage ComputeDumpDamage(const DumpInputs& in) {
  using X = Extended;
  DumpDamage d;
  d.Dw = (X(in.Uw) * in.Kpr * in.M * 1000 * 1.92L * 2).ToDouble();
  d.Ds = (X(in.Us) * in.Kpr * in.M * 1000 * 2 * 0.001L).ToDouble();
  d.Da = (X(in.Ua) * in.Kpr * in.M * 1000 * 4 * 2).ToDouble();
  d.Denv = (((X(d.Dw) + d.Ds) + d.Da) + X(in.Cland) * in.S).ToDouble();
  d.Zliq = ((X(in.Z1) + in.Z2) + in.Z3).ToDouble();
  d.Dtotal = (X(d.Denv) * in.Kext + d.Zliq).ToDouble();
  return d;
}

DumpResultTexts DumpDamageTexts(const DumpDamage& damage, char separator) {
  return {NumberText(damage.Dw, separator),   NumberText(damage.Ds, separator),
          NumberText(damage.Da, separator),   NumberText(damage.Denv, separator),
          NumberText(damage.Zliq, separator), NumberText(damage.Dtotal, separator)};
}

DumpResultTexts CalculateDumpDamage(const DumpInputTexts& texts, char separator) {
  return DumpDamageTexts(ComputeDumpDamage(ReadDumpInputs(texts, separator)), separator);
}

}  // namespace mirtal
