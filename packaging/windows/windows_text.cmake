# Copies the text file SOURCE to TARGET with Windows' line breaks, so that Notepad of any
# Windows version shows its lines: cmake -DSOURCE=... -DTARGET=... -P windows_text.cmake
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
