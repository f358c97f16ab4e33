#!/usr/bin/env bash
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
function ratio(a, b) { return (a != "" && b > 0) ? sprintf("%.2fx", a / b) : "-" }
FILENAME ~ /probe/ && /^RESULT/ { next }
/^screen [0-9]+x[0-9]+,/ { screen = $2; sub(/,/, "", screen) }
/first capture after start:/ && FILENAME !~ /probe/ && FILENAME ~ /latency/ {
  v["first," $1 "," screen] = $(NF - 5)
}
/^RESULT size=/ && FILENAME !~ /resources/ {
  s = field("size"); t = field("target")
  if (t == "split") {
    v["grab," s] = field("grab_median") " / " field("grab_min")
    v["bmp," s] = field("bmp_median") " / " field("bmp_min")
    v["grabfirst," s] = field("grab_first")
  } else {
    v["px," t "," s] = field("pixels_median") " / " field("pixels_min")
    v["map," t "," s] = field("map_median") " / " field("map_min")
    v["n," t "," s] = field("n") (field("failed") > 0 ? " (" field("failed") " failed)" : "")
  }
}
/^resources / && FILENAME ~ /latency/ { v["pss," $2 "," screen] = $3; v["cpu," $2 "," screen] = $4 }
/^resources / && FILENAME ~ /resources/ { v["rpss," $2] = $3; v["rcpu," $2] = $4 }
/^screen [0-9]+x[0-9]+, [0-9]+ sample points, [0-9]+ runs/ && FILENAME ~ /resources/ { rruns = $6 }
/^RESULT op=/ {
  op = field("op"); prog = field("program")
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
  printf "  first capture after start (cold), to the settled image:\n"
  for (i = 1; i <= 3; i++) {
    t = ts[i]
    printf "  %-40s %-18s %-18s\n", "    " names[t], cell("first," t "," small), cell("first," t "," big)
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
  if ("hotkey" in order) {
    printf "\nSplit of Glimra hotkey -> pixels (timing probe preloaded), ms, median / min\n"
    printf "  %-44s %-18s %-18s\n", "", small, big
    n = split(order["hotkey"], steps, SUBSEP)
    for (i = 2; i <= n; i++) {
      k = "hotkey," steps[i]
      printf "  %-44s %-18s %-18s\n", lab[k], cell("split," k "," small), cell("split," k "," big)
    }
  }
  printf "\nAfter %s captures at 3840x2160 of each program and two idle seconds\n", (rruns ? rruns + 1 : "-")
  printf "  %-40s %-18s %-18s %s\n", "", "Glimra", "Flameshot daemon", "ratio"
  printf "  %-40s %-18s %-18s %s\n", "Pss over all processes, MB", cell("rpss,glimra"), cell("rpss,flameshot"), ratio(v["rpss,glimra"], v["rpss,flameshot"])
  printf "  %-40s %-18s %-18s %s\n", "CPU per capture, ms", cell("rcpu,glimra"), cell("rcpu,flameshot"), ratio(v["rcpu,glimra"], v["rcpu,flameshot"])
  printf "\nCopy (key -> xclip has the whole PNG) and save (Return in the dialog -> complete file)\n"
  printf "beside the Flameshot daemon, interleaved; ms or MB, median / min / max\n"
  printf "  %-40s %-26s %-26s %s\n", "", "Glimra", "Flameshot daemon", "ratio"
  for (i = 1; i <= csn; i++) {
    op = csorder[i]
    label = op
    sub(/^copy_mb_/, "copy PNG size, MB, ", label); sub(/^save_mb_/, "save PNG size, MB, ", label)
    sub(/^copy_/, "copy, ms, ", label); sub(/^save_/, "save, ms, ", label)
    sub(/_/, " ", label)
    printf "  %-40s %-26s %-26s %s\n", label, cell("cs," op ",glimra"), cell("cs," op ",flameshot-tray"), ratio(v["csm," op ",glimra"], v["csm," op ",flameshot-tray"])
  }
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
