#pragma once

class QLineEdit;

// A field a barcode scanner types traceability codes into. The group separator of a GS1 code reaches it as the
// control character (ASCII 29) or as Ctrl+]; a line edit drops both, so the field puts the visible stand-in the
// code reader takes for the separator in their place. The stand-ins some scanners are set to type ("<GS>", "^]",
// a "]d2" prefix) pass as typed.
void TakesGroupSeparator(QLineEdit *field);
