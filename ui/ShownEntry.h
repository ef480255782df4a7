#pragma once

class QComboBox;

// The entry a list's shown text names: the same text once the blanks around it are trimmed
// and full-width forms folded to their ASCII forms, in any letter case. That entry becomes
// the selection, so the box shows the module's own spelling. A text that names no entry
// leaves nothing chosen and stays as typed. Returns the entry's position, or -1.
int TakeShownEntry(QComboBox& list);
