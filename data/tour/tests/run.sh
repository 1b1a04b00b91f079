#!/bin/sh
# The tour's test run: eight checks of src/greeting.js, one second apart, each
# reported as a progress line so zenip can show the run while it goes.
passed=0
failed=0
check() {
  number="$1"
  name="$2"
  echo "::progress $number/8 $name"
  sleep 1
  if [ "$number" = 6 ]; then
    echo "greet() without a name answers \"Hello, undefined!\""
    echo "::fail $name"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}
check 1 "greet in English"
check 2 "greet in German"
check 3 "greet in French"
check 4 "English by default"
check 5 "the name as given"
check 6 "greet without a name"
check 7 "one exclamation mark"
check 8 "a module that loads"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
