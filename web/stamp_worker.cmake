# Writes the service worker into the page folder with an id of this build's
# files, so a changed game replaces the offline copy of the old one.
# -DSOURCE=web/sw.js -DOUT=<page folder>
set(id "")
foreach(f index.html index.js index.wasm index.data)
  if(EXISTS "${OUT}/${f}")
    file(SHA256 "${OUT}/${f}" h)
    string(APPEND id "${h}")
  endif()
endforeach()
string(SHA256 id "${id}")
string(SUBSTRING "${id}" 0 16 id)
file(READ "${SOURCE}" text)
string(REPLACE "@GLINTORA_BUILD_ID@" "${id}" text "${text}")
file(WRITE "${OUT}/sw.js" "${text}")
