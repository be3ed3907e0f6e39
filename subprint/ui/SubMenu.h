#pragma once
#include "core/ui/FormMenu.h"

#include <vector>

// The print program's menu entries: group 2 (月次処理) only.
const std::vector<TMenuEntry> &SubMenuTable();

// The print program's menu window: caption "Orvane事務帳票", the one group
// 月次処理, the era date with its day following the clock every second,
// the notification-area icon, no printer choice and no end dialog; its
// start step adds the print program's columns to the main file.
TMenuSetup SubMenuSetup();
