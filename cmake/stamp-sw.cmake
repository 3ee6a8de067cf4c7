# Writes the service worker with its cache name: SRC's "@SW_CACHE_NAME@" becomes CACHE, into DST.
file(READ "${SRC}" text)
string(FIND "${text}" "@SW_CACHE_NAME@" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SRC} has no @SW_CACHE_NAME@ to fill")
endif()
string(REPLACE "@SW_CACHE_NAME@" "${CACHE}" text "${text}")
file(WRITE "${DST}" "${text}")
