#!/usr/bin/env python3
"""The installer's interface as the package holds it, read with msitools' msiinfo: the dialogs
that the full interface shows, where they stand in its sequence, that every name a dialog, a
control or an event uses is one the package has, and the finish page's launch of the installed
program. A table that names a missing control or action makes Windows Installer end the whole
install with an error the moment the dialog opens, so each reference is checked.

    msi_ui_test.py PACKAGE.msi
"""
import re
import subprocess
import sys

package = sys.argv[1]
failures = []


def check(what, ok):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)


def table(name):
    """The rows of a table, as dictionaries by column name."""
    done = subprocess.run(["msiinfo", "export", package, name], capture_output=True, text=True)
    if done.returncode != 0:
        print(f"FAILED: the package has no table {name}")
        failures.append(name)
        return []
    text = done.stdout
    lines = text.replace("\r\n", "\n").split("\n")
    columns = lines[0].split("\t")
    rows = []
    for line in lines[3:]:
        if line:
            values = line.split("\t")
            rows.append(dict(zip(columns, values + [""] * (len(columns) - len(values)))))
    return rows


dialogs = {row["Dialog"]: row for row in table("Dialog")}
controls = {(row["Dialog_"], row["Control"]): row for row in table("Control")}
events = table("ControlEvent")
mappings = table("EventMapping")
conditions = table("ControlCondition")
actions = {row["Action"]: row for row in table("CustomAction")}
files = {row["File"]: row for row in table("File")}
properties = {row["Property"]: row["Value"] for row in table("Property")}
styles = {row["TextStyle"] for row in table("TextStyle")}
ui_sequence = {row["Action"]: int(row["Sequence"]) for row in table("InstallUISequence")}
execute_sequence = {row["Action"]: int(row["Sequence"]) for row in table("InstallExecuteSequence")}

# The sequence: the end pages at their reserved numbers (-1 success, -2 cancelled, -3 failed),
# the progress shown once costing is done and before the install itself runs.
for dialog, number in (("ExitDialog", -1), ("UserExit", -2), ("FatalError", -3)):
    check(f"{dialog} is shown at {number}", ui_sequence.get(dialog) == number)
check("ProgressDlg is shown after CostFinalize and before ExecuteAction",
      ui_sequence.get("CostFinalize", 10**6) < ui_sequence.get("ProgressDlg", -10**6)
      < ui_sequence.get("ExecuteAction", -10**6))
for dialog in ("ExitDialog", "UserExit", "FatalError", "ProgressDlg"):
    check(f"{dialog} is a dialog of the package", dialog in dialogs)
check("the install itself is unchanged (the execute sequence still installs the files)",
      "InstallFiles" in execute_sequence and "RemoveStartupEntry" in execute_sequence)

# Each dialog: its first, default and cancel controls are its own; modal but for the progress,
# which stays up while the install runs.
for name, dialog in dialogs.items():
    for column in ("Control_First", "Control_Default", "Control_Cancel"):
        if dialog[column]:
            check(f"{name}.{column} {dialog[column]} is a control of {name}",
                  (name, dialog[column]) in controls)
    modal = int(dialog["Attributes"]) & 2 != 0
    check(f"{name} is {'modeless' if name == 'ProgressDlg' else 'modal'}",
          modal == (name != "ProgressDlg"))
    check(f"{name}'s title names the product", "[ProductName]" in dialog["Title"])

# Every control: within its dialog's bounds, its tab order within its dialog, its text styles
# defined.
for (name, control), row in controls.items():
    dialog = dialogs.get(name)
    check(f"{name}.{control} belongs to a dialog", dialog is not None)
    if dialog is None:
        continue
    check(f"{name}.{control} lies within its dialog",
          int(row["X"]) + int(row["Width"]) <= int(dialog["Width"])
          and int(row["Y"]) + int(row["Height"]) <= int(dialog["Height"]))
    if row["Control_Next"]:
        check(f"{name}.{control}'s next control {row['Control_Next']} is of {name}",
              (name, row["Control_Next"]) in controls)
    for style in re.findall(r"\{\\(\w+)\}", row["Text"]):
        check(f"{name}.{control}'s text style {style} is defined", style in styles)
check("the default font is a defined style", properties.get("DefaultUIFont") in styles)

# Events, subscriptions and conditions name controls that exist, and the dialogs and actions
# they start exist too.
for row in events + mappings + conditions:
    check(f"{row['Dialog_']}.{row['Control_']} of an event or condition exists",
          (row["Dialog_"], row["Control_"]) in controls)
for row in events:
    where = f"{row['Dialog_']}.{row['Control_']}"
    if row["Event"] in ("NewDialog", "SpawnDialog"):
        check(f"{where} opens the dialog {row['Argument']}, which exists", row["Argument"] in dialogs)
    if row["Event"] == "DoAction":
        check(f"{where} runs the action {row['Argument']}, which exists", row["Argument"] in actions)
    if row["Event"] == "EndDialog":
        check(f"{where} ends its dialog with a known value",
              row["Argument"] in ("Exit", "Retry", "Ignore", "Return"))
# Each end page and the cancel question has a button that ends it: without one the installer
# never ends.
for name in ("ExitDialog", "UserExit", "FatalError", "CancelDlg"):
    check(f"{name} has a button that ends it",
          any(e["Dialog_"] == name and e["Event"] == "EndDialog" for e in events))
check("a cancelled install asks before it ends (Cancel opens CancelDlg, whose Yes exits)",
      any(e["Dialog_"] == "ProgressDlg" and e["Control_"] == "Cancel"
          and e["Event"] == "SpawnDialog" and e["Argument"] == "CancelDlg" for e in events)
      and any(e["Dialog_"] == "CancelDlg" and e["Event"] == "EndDialog"
              and e["Argument"] == "Exit" for e in events))

# The progress: the bar follows the install's progress, the text its current action.
subscriptions = {(m["Control_"], m["Event"], m["Attribute"]) for m in mappings
                 if m["Dialog_"] == "ProgressDlg"}
check("ProgressDlg's bar is a progress bar subscribed to SetProgress",
      controls.get(("ProgressDlg", "ProgressBar"), {}).get("Type") == "ProgressBar"
      and ("ProgressBar", "SetProgress", "Progress") in subscriptions)
check("ProgressDlg's action text is subscribed to ActionText",
      ("ActionText", "ActionText", "Text") in subscriptions)

# The finish page: a check box "Launch Brindleway", ticked at first, whose property, once Finish
# is pressed, runs the launch before the dialog ends; hidden when nothing was installed.
box = [row for (name, _), row in controls.items()
       if name == "ExitDialog" and row["Type"] == "CheckBox"]
check("ExitDialog has one check box, \"Launch Brindleway\"",
      len(box) == 1 and box[0]["Text"] == "Launch Brindleway")
launch_property = box[0]["Property"] if box else ""
check("the check box is ticked at first", properties.get(launch_property) == "1")
finish = sorted((e for e in events if e["Dialog_"] == "ExitDialog" and e["Control_"] == "Finish"),
                key=lambda e: int(e["Ordering"] or 0))
order = [(e["Event"], e["Argument"]) for e in finish]
check("Finish runs LaunchBrindleway, then ends the dialog",
      order == [("DoAction", "LaunchBrindleway"), ("EndDialog", "Return")])
launch_condition = finish[0]["Condition"] if finish else ""
check("the launch needs the ticked box", f'{launch_property} = "1"' in launch_condition)
check("the launch is left out on an uninstall and a repair",
      'NOT REMOVE~="ALL"' in launch_condition and "NOT Installed" in launch_condition)
check("the check box is hidden on an uninstall and a repair",
      any(c["Dialog_"] == "ExitDialog" and c["Control_"] == (box[0]["Control"] if box else "")
          and c["Action"] == "Hide" and 'REMOVE~="ALL"' in c["Condition"]
          and "Installed" in c["Condition"] for c in conditions))

# The launch: the installed brindleway.exe (type 18, a program of the package's files), started
# without the installer waiting for it (64 asynchronous, 128 not waited for at the end).
launch = actions.get("LaunchBrindleway", {})
check("LaunchBrindleway runs a program of the package's files, asynchronously, unwaited",
      launch.get("Type") == str(18 | 64 | 128))
check("LaunchBrindleway runs the installed brindleway.exe",
      files.get(launch.get("Source", ""), {}).get("FileName", "").split("|")[-1] == "brindleway.exe")
check("LaunchBrindleway is not in a sequence (only the finish page runs it)",
      "LaunchBrindleway" not in ui_sequence and "LaunchBrindleway" not in execute_sequence)

# A running Brindleway is asked to end before the files are checked and replaced, by the package's
# own DLL (type 1, from the Binary table, immediate); once the install ran, the interface hears
# whether it finishes only at a restart, before the finish page shows.
binaries = {row["Name"] for row in table("Binary")}
for name, entry in (("EndRunningBrindleway", "EndRunningBrindleway"),
                    ("NoteRestartNeeded", "NoteRestartNeeded")):
    action = actions.get(name, {})
    check(f"{name} calls {entry} of a DLL of the Binary table",
          int(action.get("Type", "0") or 0) & 0x3F == 1 and action.get("Source") in binaries
          and action.get("Target") == entry)
check("EndRunningBrindleway runs after costing and before InstallValidate",
      execute_sequence.get("CostFinalize", 10**6) < execute_sequence.get("EndRunningBrindleway", -1)
      < execute_sequence.get("InstallValidate", -1))
check("NoteRestartNeeded runs after ExecuteAction",
      ui_sequence.get("NoteRestartNeeded", -1) > ui_sequence.get("ExecuteAction", 10**6))

# A restart still needed is never shown as a plain success: the title and the "is installed" or
# "is removed" texts give way to the restart's, and nothing is launched.
def shown_when(control, action, condition):
    return any(c["Dialog_"] == "ExitDialog" and c["Control_"] == control and c["Action"] == action
               and condition in c["Condition"] for c in conditions)
for control in ("Title", "InstalledText", "RemovedText"):
    check(f"ExitDialog.{control} is hidden when a restart is needed",
          shown_when(control, "Hide", "BW_RESTART_NEEDED"))
for control in ("RestartTitle", "RestartText"):
    check(f"ExitDialog.{control} shows when a restart is needed, and is hidden otherwise",
          shown_when(control, "Show", "BW_RESTART_NEEDED")
          and int(controls.get(("ExitDialog", control), {}).get("Attributes", "1")) & 1 == 0)
check("the check box is hidden when a restart is needed",
      shown_when(box[0]["Control"] if box else "", "Hide", "BW_RESTART_NEEDED"))
check("the launch is left out when a restart is needed",
      "NOT BW_RESTART_NEEDED" in launch_condition)

sys.exit(1 if failures else 0)
