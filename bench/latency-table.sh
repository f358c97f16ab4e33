#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the combined table from the logs bench/run-latency.sh wrote (RESULT and SPLIT lines).
#   bench/latency-table.sh LOG_DIR
set -euo pipefail
logs=$1
# RESULT lines come from the runs without the probe, SPLIT lines from the runs with it.
awk '
function field(name,   i, kv) {
  for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] }
  return ""
}
function cell(key) { return (key in v) ? v[key] : "-" }
# The steps of one split, a column per screen size.
function split_by_size(op, title, small, big,   n, i, k, steps) {
  if (!(op in order)) return
  printf "\n%s\n", title
  printf "  %-44s %-18s %-18s\n", "", small, big
  n = split(order[op], steps, SUBSEP)
  for (i = 2; i <= n; i++) {
    k = op "," steps[i]
    printf "  %-44s %-18s %-18s\n", lab[k], cell("split," k "," small), cell("split," k "," big)
  }
}
function ratio(a, b) { return (a != "" && b > 0) ? sprintf("%.2fx", a / b) : "-" }
FILENAME ~ /probe/ && /^RESULT/ { next }
# Parts run with both programs on two cores: their rows carry " on 2 cores".
FNR == 1 { tag = (FILENAME ~ /-2cores/) ? " on 2 cores" : "" }
/^screen [0-9]+x[0-9]+,/ { screen = $2; sub(/,/, "", screen) }
/^RESULT size=/ && FILENAME !~ /resources/ {
  s = field("size") tag; t = field("target")
  if (t == "split") {
    v["grab," s] = field("grab_median") " / " field("grab_min")
    v["bmp," s] = field("bmp_median") " / " field("bmp_min")
    v["grabfirst," s] = field("grab_first")
  } else {
    v["px," t "," s] = field("pixels_median") " / " field("pixels_min")
    v["px3," t "," s] = field("pixels_median") " / " field("pixels_min") " / " field("pixels_max")
    v["pxm," t "," s] = field("pixels_median")
    v["fail," t "," s] = field("failed") " of " field("n") + field("failed") " (torn " field("torn") ", other " field("other") ")"
    v["mixed," t "," s] = field("mixed") " of " field("grid_samples")
    v["gap," t "," s] = field("gap_to_image_median") " / " field("gap_to_image_max") " / " field("gap_max")
    if (field("first") != "" && field("first") >= 0) {
      v["first," t "," s] = field("first") (field("first_failed") > 0 ? " (failed)" : "")
      v["firstm," t "," s] = field("first")
    }
    v["map," t "," s] = field("map_median") " / " field("map_min")
    v["n," t "," s] = field("n") (field("failed") > 0 ? " (" field("failed") " failed)" : "")
  }
}
/^resources / && FILENAME ~ /latency/ { v["pss," $2 "," screen tag] = $3; v["cpu," $2 "," screen tag] = $4 }
/^rest / { v["rest," $2] = $3 }
/^pin / { v["pin," $2] = $3; v["pinrest," $2] = $4; if ($2 > pins) pins = $2 }
/^resources / && FILENAME ~ /resources/ { v["rpss," $2] = $3; v["rcpu," $2] = $4 }
/^screen [0-9]+x[0-9]+,/ && FILENAME ~ /resources/ && match($0, /[0-9]+ runs per/) { rruns = substr($0, RSTART, RLENGTH - 9) + 0 }
/^RESULT start / {
  s = field("size") tag; t = field("target")
  v["ready," t "," s] = field("ready_median") " / " field("ready_min") " / " field("ready_max")
  v["readym," t "," s] = field("ready_median")
  v["atready," t "," s] = field("request_median") " / " field("request_min") " / " field("request_max")
  v["atreadym," t "," s] = field("request_median")
  v["shown," t "," s] = field("shown_median") " / " field("shown_min") " / " field("shown_max")
  v["shownm," t "," s] = field("shown_median")
  v["startn," t "," s] = field("n") (field("failed") > 0 ? ", " field("failed") " failed" : "")
}
/^RESULT op=/ {
  op = field("op") tag; prog = field("program")
  v["cs," op "," prog] = sprintf("%s / %s / %s", field("median"), field("min"), field("max"))
  v["csm," op "," prog] = field("median")
  if (!(op in csseen)) { csseen[op] = 1; csorder[++csn] = op }
}
/^RESULT target=/ { v["out," field("target")] = field("median") " / " field("min") " (n=" field("n") ")" }
/^SPLIT / {
  op = field("op"); s = field("size"); st = field("step")
  label = $0; sub(/.* label=/, "", label)
  key = op "," st
  if (!(key in seen)) { seen[key] = 1; order[op] = order[op] SUBSEP st; lab[key] = label }
  v["split," key "," s] = field("median") " / " field("min")
}
END {
  big = "3840x2160"; small = "1920x1080"
  g = "glimra"; f = "flameshot-tray"
  printf "\nGlimra beside the Flameshot daemon, in the same session for each row; ms (MB), median / min / max\n"
  row_fmt = "  %-64s %-26s %-26s %s\n"
  printf row_fmt, "", "Glimra", "Flameshot daemon", "ratio"
  sizes[1] = small; sizes[2] = big; sizes[3] = small " on 2 cores"; sizes[4] = big " on 2 cores"
  for (k = 1; k <= 4; k++) {
    s = sizes[k]
    if (!(("px3," g "," s) in v)) continue
    printf row_fmt, "Print (tray click) -> dimmed frozen image, " s, cell("px3," g "," s), cell("px3," f "," s), ratio(v["pxm," g "," s], v["pxm," f "," s])
    printf row_fmt, "    runs failed (torn, blank, grey, stale or other), " s, cell("fail," g "," s), cell("fail," f "," s), ""
    printf row_fmt, "    mixed whole-screen samples (part bare, part dimmed), " s, cell("mixed," g "," s), cell("mixed," f "," s), ""
    printf row_fmt, "    longest gap between samples: to the image, median / max; run", cell("gap," g "," s), cell("gap," f "," s), ""
    if (("cpu," g "," s) in v)
      printf row_fmt, "    CPU per capture (the runs above), ms; Pss after them, MB", cell("cpu," g "," s) "; " cell("pss," g "," s), cell("cpu,flameshot," s) "; " cell("pss,flameshot," s), ratio(v["cpu," g "," s], v["cpu,flameshot," s])
  }
  for (k = 1; k <= 4; k++) {
    s = sizes[k]
    if (!(("first," g "," s) in v)) continue
    printf row_fmt, "first capture after start (0.15 s after its tray icon), " s, cell("first," g "," s), cell("first," f "," s), ratio(v["firstm," g "," s], v["firstm," f "," s])
    printf row_fmt, "    Glimra: first / warm median, " s, ratio(v["firstm," g "," s], v["pxm," g "," s]), "", ""
  }
  for (k = 1; k <= 4; k++) {
    s = sizes[k]
    if (!(("ready," g "," s) in v)) continue
    printf row_fmt, "start -> ready (spawn -> tray icon mapped), " s " (n " v["startn," g "," s] ")", cell("ready," g "," s), cell("ready," f "," s), ratio(v["readym," g "," s], v["readym," f "," s])
    printf row_fmt, "    request at readiness -> dimmed frozen image, " s, cell("atready," g "," s), cell("atready," f "," s), ratio(v["atreadym," g "," s], v["atreadym," f "," s])
    printf row_fmt, "    spawn -> dimmed frozen image, " s, cell("shown," g "," s), cell("shown," f "," s), ratio(v["shownm," g "," s], v["shownm," f "," s])
    printf row_fmt, "    Glimra: first at readiness / warm median, " s, ratio(v["atreadym," g "," s], v["pxm," g "," s]), "", ""
  }
  for (i = 1; i <= csn; i++) {
    op = csorder[i]
    label = op
    sub(/^copy_mb_/, "copy PNG size, MB, ", label); sub(/^save_mb_/, "save PNG size, MB, ", label)
    sub(/^copy_/, "copy, ", label); sub(/^save_/, "save, ", label)
    sub(/_/, " ", label)
    printf row_fmt, label, cell("cs," op ",glimra"), cell("cs," op ",flameshot-tray"), ratio(v["csm," op ",glimra"], v["csm," op ",flameshot-tray"])
  }
  printf row_fmt, "Pss over all processes after " (rruns ? rruns + 1 : "-") " captures at 4K and 2 s idle, MB", cell("rpss,glimra"), cell("rpss,flameshot"), ratio(v["rpss,glimra"], v["rpss,flameshot"])
  printf row_fmt, "CPU per capture at 4K (" (rruns ? rruns + 1 : "-") " captures), ms", cell("rcpu,glimra"), cell("rcpu,flameshot"), ratio(v["rcpu,glimra"], v["rcpu,flameshot"])
  printf row_fmt, "Pss at rest after start (no capture yet), 4K, MB", cell("rest,glimra"), cell("rest,flameshot"), ratio(v["rest,glimra"], v["rest,flameshot"])
  if (pins > 0) {
    printf row_fmt, "Glimra: Pss after a first capture that made a pin, MB; its web process", cell("pin,1") "; " cell("pinrest,1"), "", ""
    if (pins > 1)
      printf row_fmt, "    each further pin, MB (" pins - 1 " more: the pins web process)", sprintf("%.1f", (v["pinrest," pins] - v["pinrest,1"]) / (pins - 1)), "", ""
  }

  printf "\nHotkey (or tray click) to the dimmed frozen image on screen, ms, median / min\n"
  printf "  %-40s %-18s %-18s\n", "", small, big
  split("glimra flameshot-tray flameshot-gui", ts, " ")
  names["glimra"] = "Glimra, Print"
  names["flameshot-tray"] = "Flameshot daemon, tray click"
  names["flameshot-gui"] = "Flameshot, `flameshot gui`"
  for (i = 1; i <= 3; i++) {
    t = ts[i]
    printf "  %-40s %-18s %-18s\n", names[t] " -> pixels", cell("px," t "," small), cell("px," t "," big)
    printf "  %-40s %-18s %-18s\n", "    -> MapNotify", cell("map," t "," small), cell("map," t "," big)
  }
  printf "\nAfter the runs above and two idle seconds: Pss over all processes, MB; CPU per capture, ms\n"
  printf "  %-40s %-18s %-18s\n", "Glimra, Pss", cell("pss,glimra," small), cell("pss,glimra," big)
  printf "  %-40s %-18s %-18s\n", "Flameshot daemon, Pss", cell("pss,flameshot," small), cell("pss,flameshot," big)
  printf "  %-40s %-18s %-18s\n", "Glimra, CPU per capture", cell("cpu,glimra," small), cell("cpu,glimra," big)
  printf "  %-40s %-18s %-18s\n", "Flameshot daemon, CPU per capture", cell("cpu,flameshot," small), cell("cpu,flameshot," big)
  printf "\nGlimra native steps in process (grab_desktop of the whole screen, encode_bmp), ms\n"
  printf "  %-40s %-18s %-18s\n", "grab_desktop", cell("grab," small), cell("grab," big)
  printf "  %-40s %-18s %-18s\n", "grab_desktop, first call", cell("grabfirst," small), cell("grabfirst," big)
  printf "  %-40s %-18s %-18s\n", "encode_bmp", cell("bmp," small), cell("bmp," big)
  split_by_size("hotkey", "Split of Glimra hotkey -> pixels (timing probe preloaded), ms, median / min", small, big)
  split_by_size("first", "Split of the first Glimra capture after start (probe preloaded, one capture), ms", small, big)
  split("photo noise", tex, " ")
  for (j = 1; j <= 2; j++) {
    for (o = 1; o <= 2; o++) {
      op = (o == 1 ? "copy_" : "save_") tex[j]
      if (!(op in order)) continue
      printf "\nSplit of the %s, %s pattern (probe preloaded), ms, median / min\n", (o == 1 ? "copy" : "save"), tex[j]
      n = split(order[op], steps, SUBSEP)
      for (i = 2; i <= n; i++) {
        k = op "," steps[i]
        printf "  %-44s %s\n", lab[k], cell("split," k "," big)
      }
    }
  }
}' "$logs"/*.log
