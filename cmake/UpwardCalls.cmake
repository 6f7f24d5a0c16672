# The calls from a floor to a floor above it that the code still makes, as "from>to" by library
# (CMakeLists.txt names the floors). Each makes the two one unit for the linker; the floors below the lowest one
# named here are each linked whole on their own with the tests (tests/CMakeLists.txt), so an upward call added to
# one of them fails the build. Remove an entry when its calls are gone.
#
# The editing floor makes a document for each extracted part and calls a dozen of the document's own members
# (pane windows, autoscroll, zoom, the native file); the MIDI floor undoes a take through the history; the shell
# and the views create documents by their runtime class and call the document's view, cursor and time members.
set(BREVANO_UPWARD_CALLS
    edit>document
    midi>document
    app>document
    views>document
)
# The model calls the document only through its interface, but the sanitizer's checks of every call through a
# document pointer name the document's type information, which is made with its code on the top floor.
if(BREVANO_SANITIZE)
    list(PREPEND BREVANO_UPWARD_CALLS model>document)
endif()
