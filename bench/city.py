#!/usr/bin/env python3
"""The city of scripts/bench --city: a settings file of mirtal-karta (Windows-1251, CRLF)
with sources generated from a fixed seed over 10 km x 10 km, a mix of hot stacks, cold
vents and area sources, all emitting one pollutant, 25 m steps, every direction at the
dangerous speeds.

    city.py <file> [sources] [side, m] [step, m]
"""
import random
import sys


def number(x):
    return f"{x:.6g}".replace(".", ",")


def city(count=1000, side=10000.0, step=25.0, seed=2026):
    rnd = random.Random(seed)
    lines = ["[Plan]", "Scale=1", f"StarX={int(side // 2)}", f"StarY={int(side // 2)}",
             f"Width={int(side)}", f"Height={int(side)}",
             "[Map]", "Pollutant=3", f"Step={number(step)}", "Direction=все", "Speed=опасная",
             "UStar=7", "Levels=1; 2; 5",
             "[Sources]", f"Count={count}"]
    for k in range(1, count + 1):
        x = rnd.uniform(0.02, 0.98) * side
        y = rnd.uniform(0.02, 0.98) * side
        kind = rnd.random()
        lines.append(f"[Source {k}]")
        lines += [f"X={number(x)}", f"Y={number(y)}"]
        if kind < 0.3:  # a boiler house's or a plant's stack
            lines += ["Kind=точечный", f"H={number(rnd.uniform(15, 60))}",
                      f"D={number(rnd.uniform(0.5, 2))}", f"W0={number(rnd.uniform(5, 15))}",
                      f"Tg={number(rnd.uniform(80, 250))}", f"M3={number(rnd.uniform(0.02, 0.3))}"]
        elif kind < 0.7:  # a workshop's vent
            lines += ["Kind=точечный холодный", f"H={number(rnd.uniform(5, 25))}",
                      f"D={number(rnd.uniform(0.2, 1))}", f"W0={number(rnd.uniform(2, 10))}",
                      f"M3={number(rnd.uniform(0.002, 0.03))}"]
        else:  # a yard, a car park, a building site
            lines += ["Kind=площадной", f"H={number(rnd.uniform(2, 5))}",
                      f"Length={number(rnd.uniform(10, 40))}", f"Width={number(rnd.uniform(10, 40))}",
                      f"Rotation={number(rnd.uniform(0, 90))}",
                      f"M3={number(rnd.uniform(0.0005, 0.005))}"]
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


if __name__ == "__main__":
    args = sys.argv[1:]
    count = int(args[1]) if len(args) > 1 else 1000
    side = float(args[2]) if len(args) > 2 else 10000.0
    step = float(args[3]) if len(args) > 3 else 25.0
    with open(args[0], "wb") as f:
        f.write(city(count, side, step))
