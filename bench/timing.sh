# Timing helpers sourced by the benchmark scripts; $data is the scripts' data folder.

# One timed run of a shell command with the grid in the page cache; appends
# "seconds rss_kb" to the named file.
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
