// The one source of the link-check libraries: the library under check comes
// in whole from its archive.
