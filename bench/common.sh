# Helpers sourced by the benchmark scripts: the release build, the generated grids
# and the timing of runs. $root is the project's root; $data the scripts' data
# folder.

# Builds the given targets of the release preset (the benchmark programs included).
release_build() {
  (cd "$root" && cmake --preset release -DGRIDTALLY_BUILD_BENCH=ON >/dev/null &&
    cmake --build --preset release -j2 --target "$@" >/dev/null)
}

# Prints the path of the grid of the given kind and cells in $data, generated the
# first time (the same bytes every time): bench/gen_grid.py makes landcover, dem
# and float, bench/gen_mixed_grid.py every other kind.
generated_grid() {
  local kind="$1" cells="$2"
  local grid="$data/$kind-$cells.asc" generator="$root/bench/gen_mixed_grid.py"
  case "$kind" in
    landcover | dem | float) generator="$root/bench/gen_grid.py" ;;
  esac
  if [ ! -s "$grid" ]; then
    echo "generating $grid" >&2
    mkdir -p "$data"
    /usr/bin/python3 "$generator" "$kind" "$cells" "$grid.tmp" && mv "$grid.tmp" "$grid"
  fi
  echo "$grid"
}

# The processor's model, its cores and the load average, for the head of a run.
machine() {
  echo "$(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
}

# The number of cells a grid's header gives (ncols and nrows on its first lines).
grid_cells() { awk 'NR == 1 {c = $2} NR == 2 {print c * $2; exit}' "$1"; }

# One timed run of a shell command with the grid in the page cache (this virtual
# machine's host takes back cached pages, and a grid partly read again from disk
# would time the disk); appends "seconds rss_kb" to the named file.
timed() {
  local log="$1" grid="$2" command="$3"
  cat "$grid" >/dev/null
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$data/rss" bash -c "$command"
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l) $(tail -1 "$data/rss")" >>"$log"
}

# The median seconds of a file of timed runs, and their largest resident set.
median() { sort -g "$1" | awk '{t[NR]=$1; if ($2 > m) m = $2} END {print t[int((NR + 1) / 2)], m}'; }
