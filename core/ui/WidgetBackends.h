#pragma once

// Installs what the programs show on the screen behind the seams of the
// layer without widgets: message boxes (Messages), file dialogs
// (FileDialogs), the platform's printer list (Printers) and printing on a
// platform printer (PrintJob). A program calls it once at start.
void InstallWidgetBackends();
