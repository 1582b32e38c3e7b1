#pragma once

#include <array>
#include <vector>

namespace mirtal {

// One point source and its site, as the OND-86 single-source formulas take them.
struct SourceParameters {
  double H;   // height of the source above ground, m
  double D;   // diameter of the mouth, m
  double w0;  // exit velocity of the gas-air mixture, m/s
  double Tg;  // temperature of the gas-air mixture, °C
  double A;   // temperature stratification coefficient
  double F;   // settling coefficient
};

// The construction site's one source; every pollutant is spread from it.
inline constexpr double kSourceHeight = 10;
inline constexpr double kMouthDiameter = 0.5;
inline constexpr double kExitVelocity = 4;
inline constexpr double kGasTemperature = 100;
inline constexpr double kStratification = 200;
inline constexpr double kSettling = 1;
inline constexpr SourceParameters kSiteSource{kSourceHeight,   kMouthDiameter,  kExitVelocity,
                                              kGasTemperature, kStratification, kSettling};

inline constexpr int kProfilePoints = 200;
inline constexpr int kProfileCapacity = 1100;
inline constexpr double kProfileStep = 50;  // m between profile points

struct DispersionResult {
  double Cm = 0;  // maximum ground-level concentration
  double Xm = 0;  // its distance from the source, m
  double V1 = 0;
  double dT = 0;  // ΔT
  double f = 0;
  double vm = 0;
  double vmPrime = 0;  // v′m
  double fe = 0;
  double fPrime = 0;  // f′, the f that the coefficient m is taken for
  double m = 0;
  double n = 0;
  double d = 0;
  // The profile: point i (from 0) lies at 50·(i+1) m; the first kProfilePoints are filled.
  std::array<double, kProfileCapacity> x{};
  std::array<double, kProfileCapacity> s1{};
  std::array<double, kProfileCapacity> c{};
};

// The maximum concentration, its distance and the profile for a single source.
// Fails with "Floating point division by zero" when Tv = Tg and with "Invalid
// floating point operation" when Tv > Tg, returning nothing.
DispersionResult ComputeSingleSource(const SourceParameters& source, double M, double Tv,
                                     double eta);

// The same for the site's own source.
DispersionResult ComputeDispersion(double M, double Tv, double eta);

// The box of one dot of the profile plot, corners as the ellipse is given them:
// the dot covers x1..x2-1 across and y1..y2-1 down.
struct DotBox {
  int x1;
  int y1;
  int x2;
  int y2;
  friend bool operator==(const DotBox&, const DotBox&) = default;
};

// The dots of the profile plot, one per profile point in order: 100 pixels per unit
// of concentration with Cm at y = 3, about 4.5 pixels between points across.
std::vector<DotBox> ProfileDots(const DispersionResult& result);

}  // namespace mirtal
