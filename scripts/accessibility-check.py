#!/usr/bin/env python3
"""Works the running Morvask window from outside, through the desktop's accessibility interface (AT-SPI), as
a screen reader or an acceptance driver does. Started by scripts/accessibility-check; exits 1 on a fault."""
import sys
import time

import pyatspi

# The demo's snipe: 8 seconds before its listing's end, 240 seconds after the demo starts.
DEMO_SNIPE_SECS = 232
STARTED = time.monotonic()
FAULTS = []
CHECKED = {"windows": 0, "controls": 0, "labels": 0}
CONTROL_ROLES = {"push button", "check box", "radio button", "text", "password text", "spin button",
                 "combo box", "table", "toggle button", "menu item", "slider"}


def fault(text):
    FAULTS.append(text)
    print("FAULT:", text)


def wait_for(pred, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        found = pred()
        if found:
            return found
        time.sleep(0.2)
    return None


def tree(acc, depth=0):
    """Every node under acc (a table's cells are left out: they are named by their texts)."""
    yield depth, acc
    if acc.getRoleName() == "table":
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from tree(child, depth + 1)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def enabled(acc):
    return acc.getState().contains(pyatspi.STATE_ENABLED)


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def find(acc, role, name):
    for _, node in tree(acc):
        # A drop-down list is named by its current text; its label is its "labelled by" relation.
        if node.getRoleName() == role and (node.name == name or name in labelled_by(node)):
            return node
    fault(f"no {role} named {name!r} in {acc.name!r}")
    return None


def check_named(window, expected):
    """Every control on screen has a name, and the expected ones are there under their names."""
    CHECKED["windows"] += 1
    for _, node in tree(window):
        # Menu items stay in the tree while their menu is closed; they count when the menu bar shows them.
        if node.getRoleName() in CONTROL_ROLES and (showing(node) or node.getRoleName() == "menu item"):
            visible = node.getState().contains(pyatspi.STATE_VISIBLE)
            if visible and not node.name.strip():
                fault(f"a {node.getRoleName()} without a name in {window.name!r}")
            CHECKED["controls"] += 1
    for role, name in expected:
        find(window, role, name)


def press(acc, action=None):
    actions = acc.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    actions.doAction(names.index(action) if action else 0)


def timed_press(label, acc, action=None):
    start = time.monotonic()
    try:
        press(acc, action)
    except Exception as e:  # the call got no answer: the program waits inside the command
        fault(f"{label}: {e}")
        return
    ms = (time.monotonic() - start) * 1000
    print(f"{label}: answered in {ms:.0f} ms")
    if ms > 1000:
        fault(f"{label} answered only after {ms:.0f} ms")


def window_named(app, pred, seconds=15):
    def look():
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and showing(child) and pred(child):
                return child
        return None
    return wait_for(look, seconds)


def check_labels(window):
    """Every label on screen names its control with its own text (a drop-down list is found by the relation)."""
    for _, node in tree(window):
        if node.getRoleName() != "label" or not showing(node):
            continue
        for relation in node.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABEL_FOR:
                continue
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                CHECKED["labels"] += 1
                if target.getRoleName() != "combo box" and target.name != node.name:
                    fault(f"label {node.name!r} names its {target.getRoleName()} {target.name!r}")


# The options, notes and sale options dialogs: every tab, every control under its label's text.
OPTIONS_TABS = {
    "General ": [("text", "Auto-refresh Auctions Every:"), ("text", "Auto-refresh Auctions Every: Seconds"),
                 ("text", "Default Snipe Time:"), ("text", "Default Snipe Time: Seconds"),
                 ("push button", "Currently High Bidder:"), ("push button", "High but below reserve:"),
                 ("push button", " Out bid:"), ("push button", "Pending Bid (Snipe):"),
                 ("check box", "Use Defaults"), ("check box", "Show icon in rows with notes."),
                 ("check box", "Confirm Deletions"),
                 ("check box", "Ask about profit tracking when adding an auction"),
                 ("check box", "Check for updates on program start"), ("check box", "Re-check every"),
                 ("text", "Re-check every hours"), ("check box", "Allow only one instance at a time"),
                 ("combo box", "Preferred eBay Site:"),
                 ("radio button", "Open each web page in a separate browser instance"),
                 ("radio button", "Open all web pages in one browser"),
                 ("check box", "Warn me when closing program if there is a pending snipe"),
                 ("check box", "Do not retrieve auction updates on program start (faster start)")],
    "Identification": [("text", "eBay User ID:"), ("password text", "Password:"),
                       ("password text", "Verify Password:"), ("check box", "Remember this information"),
                       ("push button", "Test eBay sign in")],
    "Time Synchronization ": [
        ("check box", "Synchronize PC clock with eBay's on program start and re-synchronize"),
        ("text", "clock every"), ("check box", "Re-synchronize clock 5 minutes before a scheduled snipe."),
        ("combo box", "Your Country:"), ("radio button", "Let Morvask determine the time difference"),
        ("check box", "Automatically adjust for Daylight Savings Time"),
        ("radio button", "Specify time offset:"), ("text", "My local time is "), ("radio button", "ahead of"),
        ("radio button", "behind")],
    "Alerts": [("radio button", "Alert only after a snipe is executed to announce result."),
               ("radio button", "Alert only when auctions I bid on or that I'm the seller of change"),
               ("radio button", "Alert only when I am out-bid"),
               ("radio button", "Alert when there is a change in any auction including snipe results"),
               ("radio button", "Do not give ANY alerts (if a snipe fails you will not be told why)"),
               ("text", "Bid Change Alert Sound Affect File:"),
               ("push button", "Bid Change Alert Sound Affect File:"),
               ("text", "Won Auction Sound Affect File:"), ("push button", "Won Auction Sound Affect File:"),
               ("push button", "Test Bid Change Sound"), ("push button", "Test Winner Sound"),
               ("check box", "Don't Play Sound Effects"),
               ("check box", "Also show alerts as desktop notifications")],
    "URL's": [("table", "URL's"), ("push button", "Add..."), ("push button", "Remove")],
    "Proxy Server": [("check box", "My computer uses a proxy server to access the Internet"),
                     ("text", "Address:"), ("text", "Port:")],
    "eBay API": [("combo box", "Read listings through:"), ("text", "Client ID (App ID):"),
                 ("password text", "Client secret (Cert ID):"), ("radio button", "Production (api.ebay.com)"),
                 ("radio button", "Sandbox (api.sandbox.ebay.com)"), ("text", "Daily call limit:"),
                 ("text", "Listings read at once:"), ("text", "Item number to read:"),
                 ("push button", "Test eBay API")],
}

SALE_OPTIONS = [("radio button", "Standard eBay Auction"), ("radio button", "eBay Motors Vehicle Auction"),
                ("check box", "Item is a Vehicle"), ("check box", "Item is also a Motorcycle"),
                ("radio button", "Item not in Gallery"), ("radio button", "Item Picture Preview Only"),
                ("radio button", "Item Featured in Gallary"), ("text", "Number of pics inserted through ePS:"),
                ("radio button", "Standard Layout"), ("radio button", "Slide Show"),
                ("radio button", "Supersize Picture"), ("radio button", "Picture Services Picture Pack"),
                ("check box", "Featured on eBay Home page"), ("check box", "Featured Plus!"),
                ("check box", "Item listing highlighted in yellow"), ("check box", "Boldface lettering"),
                ("radio button", "Item listed in two categories: No"),
                ("radio button", "Item listed in two categories: Yes"), ("check box", "Gift Icon"),
                ("check box", "Buy It Now Feature Used"), ("check box", "Scheduled Listing"),
                ("check box", "Listing Designer Template"), ("check box", "Subtitle"),
                ("text", "Reserve price (if any):"), ("text", "Minimum bid per item:"), ("text", "Duration:"),
                ("text", "Units Listed:"), ("text", "Units Sold:"), ("text", "Your cost:"),
                ("check box", "Save these settings"), ("push button", "OK"), ("push button", "Cancel")]


def check_options(app, frame):
    timed_press("Tools > Options...", find(frame, "menu item", "Options..."))
    dialog = window_named(app, lambda w: w.name == "Options")
    if not dialog:
        fault("the options dialog did not appear")
        return
    tabs = next((n for _, n in tree(dialog) if n.getRoleName() == "page tab list"), None)
    # The tab bar's scroll buttons are children too; a tab is switched to by its own action.
    pages = [tabs.getChildAtIndex(i) for i in range(tabs.childCount)] if tabs else []
    pages = [p for p in pages if p.getRoleName() == "page tab"]
    names = [p.name for p in pages]
    if names != list(OPTIONS_TABS):
        fault(f"the options' tabs are {names}")
    for page, tab in zip(pages, names):
        press(page)
        time.sleep(0.3)
        check_named(dialog, OPTIONS_TABS.get(tab, []) + [("push button", "OK"), ("push button", "Cancel")])
        check_labels(dialog)
    # Worked from outside: a password check that differs holds OK back.
    press(pages[1])
    time.sleep(0.2)
    find(dialog, "password text", "Password:").queryEditableText().setTextContents("one")
    find(dialog, "password text", "Verify Password:").queryEditableText().setTextContents("two")
    time.sleep(0.3)
    ok = find(dialog, "push button", "OK")
    warned = any(n.getRoleName() == "label" and n.name == "Password entries do not match" and showing(n)
                 for _, n in tree(dialog))
    if enabled(ok) or not warned:
        fault("differing passwords leave OK enabled or say nothing")
    press(find(dialog, "push button", "Cancel"), "Press")
    wait_for(lambda: not showing(dialog), 5)


def check_add_question(app, frame):
    box = find(frame, "text", "eBay item number")
    box.queryEditableText().setTextContents("4100000013")
    time.sleep(0.3)
    timed_press("Add eBay Auction (a new listing)", find(frame, "push button", "Add eBay Auction"), "Press")
    question = window_named(app, lambda w: w.name == "For Sellers")
    if not question:
        fault("the add box did not ask about profit tracking")
        return
    check_named(question, [("check box", "Always show this screen when adding an auction"),
                           ("push button", "Yes"), ("push button", "No")])
    press(find(question, "push button", "Yes"), "Press")
    dialog = window_named(app, lambda w: w.name.startswith("eBay Auction Sale Options"))
    if not dialog:
        fault("Yes did not open the sale options")
        return
    check_named(dialog, SALE_OPTIONS)
    check_labels(dialog)
    press(find(dialog, "push button", "Cancel"), "Press")
    wait_for(lambda: not showing(dialog), 5)
    # The add goes on without profit tracking and leaves nothing open behind it.
    time.sleep(2)
    left = window_named(app, lambda w: w.getRoleName() in ("dialog", "alert"), 1)
    if left:
        fault(f"the add left the window \"{left.name}\" open")
        press(next(n for _, n in tree(left) if n.getRoleName() == "push button"), "Press")


def select_row(frame, number):
    grid = find(frame, "table", "Auctions")
    table = grid.queryTable()
    numbers = [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]
    table.addRowSelection(numbers.index(number))
    time.sleep(0.3)


def check_row_dialogs(app, frame):
    select_row(frame, "4100000002")
    notes_item = find(frame, "menu item", "Item Notes...")
    if not enabled(notes_item):
        fault("Item Notes is disabled on a selected listing row")
        return
    timed_press("Action > Item Notes...", notes_item)
    notes = window_named(app, lambda w: w.name.startswith("Notes on eBay Auction"))
    if not notes:
        fault("the notes dialog did not appear")
    else:
        check_named(notes, [("text", "Notes"), ("push button", "Clear"), ("push button", "OK"),
                            ("push button", "Cancel")])
        check_labels(notes)
        find(notes, "text", "Notes").queryEditableText().setTextContents("Ask about postage")
        time.sleep(0.2)
        press(find(notes, "push button", "OK"), "Press")
        wait_for(lambda: not showing(notes), 5)
    timed_press("Action > Update Profit Tracking on Selected Row...",
                find(frame, "menu item", "Update Profit Tracking on Selected Row..."))
    dialog = window_named(app, lambda w: w.name.startswith("eBay Auction Sale Options - 4100000002"))
    if not dialog:
        fault("the sale options for the selected row did not appear")
        return
    check_named(dialog, SALE_OPTIONS)
    check_labels(dialog)
    press(find(dialog, "push button", "Cancel"), "Press")
    wait_for(lambda: not showing(dialog), 5)


def check_price_history(app, frame):
    select_row(frame, "4100000002")
    timed_press("Action > Price History...", find(frame, "menu item", "Price History..."))
    window = window_named(app, lambda w: w.name == "Price History")
    if not window:
        fault("the Price History window did not appear")
        return
    check_named(window, [("text", "Similar listings, by words of the title:"), ("push button", "Search"),
                         ("push button", "Export PNG"), ("push button", "Export CSV"), ("push button", "Close")])
    check_labels(window)
    # The charts are found by their names and described in words.
    for name in ("Price history chart", "Similar listings chart"):
        chart = next((n for _, n in tree(window) if n.name == name), None)
        if chart is None:
            fault(f"no {name!r} in the Price History window")
        elif not chart.description.strip():
            fault(f"the {name!r} has no description")
        else:
            print(f"{name}: {chart.description}")
    press(find(window, "push button", "Close"), "Press")
    wait_for(lambda: not showing(window), 5)


def main():
    app = wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == "Morvask"),
                                None), 60)
    if not app:
        sys.exit("Morvask did not appear on the accessibility bus")
    frame = window_named(app, lambda w: w.getRoleName() == "frame" and w.name.startswith("Morvask v"), 60)
    if not frame:
        sys.exit("the main window did not appear")
    print("main window:", frame.name)

    menus = ["New", "Open...", "Save As...", "Export for Excel...", "Exit", "Open Auction Page(s)", "Delete Row(s)",
             "Update Selected Row(s) Only", "Bid on This Auction!", "Cancel Pending Bid", "View Bid Status",
             "View Auction's Bid History Page", "Synchronize Clock with eBay", "Contents...", "Index...",
             "Morvask Help on the Web...", "About Morvask...", "Mass Add eBay Auctions...", "Print",
             "Print to PDF...", "Price History..."]
    # Toolbar buttons are heard by what they do, their tooltips' text.
    keys = ["Create new empty auctions file", "Open auctions file...", "Save as...", "Open auction page(s)",
            "Delete selected row(s)", "Update selected row(s) only", "Bid on this auction", "Cancel pending bid",
            "View selected auction's pending bid status...", "Price history of the selected auction...",
            "Mass add eBay auctions...", "Synchronize PC's clock with eBay's", "View help file"]
    check_named(frame, [("menu item", m) for m in ["File", "Action", "Tools", "Help", "Open URL"] + menus]
                + [("push button", k) for k in keys]
                + [("table", "Auctions"), ("text", "eBay item number"), ("push button", "Add eBay Auction"),
                   ("push button", "Refresh Now"), ("radio button", "All Items"),
                   ("radio button", "Only Open Items"), ("radio button", "Only Closed Items")])
    bar = next((n for _, n in tree(frame) if n.getRoleName() == "status bar"), None)
    panels = [c.name for c in bar] if bar else []
    print("status bar:", panels)
    if not any(p.startswith("Refresh Countdown:") for p in panels) or not any(p.startswith("eBay ") for p in panels):
        fault("the status bar does not show the countdown and the clock")

    # Selecting rows from outside: the row commands follow.
    grid = find(frame, "table", "Auctions")
    table = grid.queryTable()
    numbers = [table.getAccessibleAt(r, 0).name for r in range(table.nRows)]
    bid = find(frame, "menu item", "Bid on This Auction!")
    view = find(frame, "menu item", "View Bid Status")
    table.addRowSelection(numbers.index("4100000001"))
    time.sleep(0.3)
    if not (enabled(view) and enabled(bid)):
        fault("a row selected through the table leaves its commands disabled")
    cell = table.getAccessibleAt(numbers.index("4100000004"), 2)
    press(cell, "Toggle")
    time.sleep(0.3)
    if list(table.getSelectedRows()) != [numbers.index("4100000004")] or not enabled(bid) or enabled(view):
        fault("a row selected through its cell's action does not become the commands' row")
    print("selection from outside: row commands follow")

    # About and System Info.
    timed_press("Help > About Morvask...", find(frame, "menu item", "About Morvask..."))
    about = window_named(app, lambda w: w.name == "About Morvask")
    if not about:
        fault("the About box did not appear")
    else:
        check_named(about, [("push button", "OK"), ("push button", "System Info...")])
        timed_press("About: System Info...", find(about, "push button", "System Info..."), "Press")
        info = window_named(app, lambda w: w.name == "System Information")
        if info:
            check_named(info, [("text", "System Information"), ("push button", "Copy"), ("push button", "OK")])
            press(find(info, "push button", "OK"), "Press")
        else:
            fault("System Info did not appear")
        wait_for(lambda: not showing(info) if info else True, 5)
        press(find(about, "push button", "OK"), "Press")
        wait_for(lambda: not showing(about), 5)

    # The bid dialog on the selected row, then the clock question after a snipe.
    timed_press("Action > Bid on This Auction!", bid)
    dialog = window_named(app, lambda w: w.name == "Place eBay Bid", 30)
    if not dialog:
        fault("the bid dialog did not appear")
    else:
        time.sleep(0.5)
        check_named(dialog, [("radio button", "Place Bid Now"),
                             ("radio button", "Place Time Delayed Bid (Snipe!) - Enter Time to place bid below:"),
                             ("spin button", "Date:"), ("spin button", "Time:"), ("text", "Hours,"),
                             ("text", "Minutes, "), ("text", "Seconds"),
                             ("check box", "Keep this as my default snipe time."), ("text", "Max Bid:"),
                             ("text", "Quantity:"), ("text", "User ID:"), ("password text", "Password:"),
                             ("password text", "Re-enter Password:"), ("push button", "OK"),
                             ("push button", "Cancel")])
        for role, name, text in [("text", "Max Bid:", "25"), ("text", "User ID:", "demo_buyer"),
                                 ("password text", "Password:", "demo"),
                                 ("password text", "Re-enter Password:", "demo")]:
            find(dialog, role, name).queryEditableText().setTextContents(text)
        time.sleep(0.3)
        timed_press("bid dialog: OK", find(dialog, "push button", "OK"), "Press")
        warning = window_named(app, lambda w: w.name == "Time Synchronization")
        if warning:
            check_named(warning, [("check box", "Don't ask this question again"), ("push button", "Yes"),
                                  ("push button", "No")])
            press(find(warning, "push button", "No"), "Press")
        else:
            fault("the time synchronisation question did not appear after a snipe")
        time.sleep(1)
        if not enabled(view):
            fault("the new snipe's row does not offer View Bid Status")

    # The add box: an address pasted becomes its number; a listing already there is refused.
    box = find(frame, "text", "eBay item number")
    add = find(frame, "push button", "Add eBay Auction")
    box.queryEditableText().setTextContents("https://www.ebay.com/itm/Teapot/4100000002")
    time.sleep(0.3)
    if box.queryText().getText(0, -1) != "4100000002" or not enabled(add):
        fault("the add box does not keep the pasted address's item number")
    timed_press("Add eBay Auction", add, "Press")
    refused = window_named(app, lambda w: w.name == "Invalid")
    if refused:
        check_named(refused, [("push button", "OK")])
        press(find(refused, "push button", "OK"), "Press")
    else:
        fault("no message for a listing already in the list")
    time.sleep(0.5)

    # Mass Add eBay Auctions: the dialog and its controls, then Cancel.
    timed_press("Action > Mass Add eBay Auctions...", find(frame, "menu item", "Mass Add eBay Auctions..."))
    mass = window_named(app, lambda w: w.name == "Mass Add eBay Auctions")
    if mass:
        check_named(mass, [("text", "eBay user ID"), ("combo box", "Maximum number of auctions to load:"),
                           ("push button", "OK"), ("push button", "Cancel")])
        press(find(mass, "push button", "Cancel"), "Press")
        wait_for(lambda: not showing(mass), 5)
    else:
        fault("the Mass Add dialog did not appear")

    # The options, the add question and sale options for a new listing, notes and sale options on a row.
    check_options(app, frame)
    check_add_question(app, frame)
    check_row_dialogs(app, frame)
    check_price_history(app, frame)

    # Exit with pending snipes asks first. The demo's snipe fires DEMO_SNIPE_SECS after the demo starts; on a
    # slow machine the checks may outlast it, and then Exit has nothing to ask.
    pending = time.monotonic() - STARTED < DEMO_SNIPE_SECS - 10
    timed_press("File > Exit", find(frame, "menu item", "Exit"))
    closing = window_named(app, lambda w: w.name == "Warning: Pending Bid", 20 if pending else 5)
    if closing:
        check_named(closing, [("check box", "Do not show this warning again"), ("push button", "Yes"),
                              ("push button", "No")])
        press(find(closing, "push button", "No"), "Press")
    elif pending:
        fault("no warning about pending snipes on Exit")
    else:
        print("Exit: the demo's snipe had fired, nothing to ask")

    print(f"checked {CHECKED['controls']} controls and {CHECKED['labels']} labels in {CHECKED['windows']} windows; "
          f"{len(FAULTS)} faults")
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
