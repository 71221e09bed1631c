#!/bin/sh
# Runs the tick count's tests on a boot clock moved on to about 84 days, so
# that the milliseconds since boot have passed 2^32 and wrap to a count with
# bit 31 set: a count read from a clock that leaves out the time before the
# shift, one held at its largest value, or one cut to 31 bits fails them.
# Skipped (status 77) where no time namespace can be made.
tests=$1
uptime=$(cut -d. -f1 /proc/uptime)
# 7294967 s is 2^32 ms plus 3.0e9 ms.
offset=$((7294967 - uptime))
shifted=$(unshare --time --boottime "$offset" cut -d. -f1 /proc/uptime 2>/dev/null) || {
  echo "no time namespace can be made here"
  exit 77
}
if [ "$shifted" -lt 7294967 ]; then
  echo "the boot clock did not move in a time namespace"
  exit 77
fi
exec unshare --time --boottime "$offset" "$tests" --gtest_filter='TickCount.*'
