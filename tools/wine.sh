#!/bin/sh
# Starts a Windows program under wine, as the tests and the release check do.
#
# Wine puts Windows' data at fixed addresses in a Linux process whose layout
# the kernel randomises; about one start in two thousand, something already
# lies there and wine ends with status 1, saying nothing while its messages
# are off ("failed to map the shared user data" when they are on). With the
# layout fixed, a start that works once works every time. Where the
# randomisation may not be turned off, wine runs as it is.
wine=$(command -v /usr/lib/wine/wine64 || command -v wine)
if setarch -R true 2>/dev/null; then
    exec setarch -R "$wine" "$@"
fi
exec "$wine" "$@"
