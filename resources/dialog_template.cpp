/*
 * Maps a dialog resource number to its template by delegating to the per-dialog functions, each of
 * which builds its template once.
 */
#include "resources/dialog_template.h"

#include "resources/resource_ids.h"

const DialogTemplate* FindDialogTemplate(int id) {
    switch (id) {
        case IDD_MAIN_DIALOG:
            return &MainDialogTemplate();
        case IDD_ABOUTBOX:
            return &AboutDialogTemplate();
        default:
            return nullptr;
    }
}
