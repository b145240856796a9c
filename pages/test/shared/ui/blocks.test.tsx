import { afterEach, describe, expect, it } from "vitest";
import { act } from "preact/test-utils";
import { mountPage, unmountPage } from "../../support/overlayPage";
import { Segmented, Switch } from "../../../src/shared/ui/blocks";

afterEach(() => unmountPage());

const click = (element: Element | null) => act(() => (element as HTMLElement).click());

describe("Switch and Segmented", () => {
  it("report the new value and hold none of their own", () => {
    const changes: unknown[] = [];
    const root = mountPage(
      <>
        <Switch checked label="Auto-accept" onChange={(on) => changes.push(on)} />
        <Segmented
          value="tab"
          options={[
            { value: "tab", label: "Hold Tab" },
            { value: "off", label: "Off" },
          ]}
          onChange={(value) => changes.push(value)}
        />
      </>,
    );
    const toggle = root.querySelector("[role=switch]")!;
    expect(toggle.getAttribute("aria-checked")).toBe("true");
    click(toggle);
    click(root.querySelectorAll("[role=radio]")[1]);
    expect(changes).toEqual([false, "off"]);
    expect(toggle.classList.contains("on")).toBe(true);
    expect(root.querySelector("[role=radio].active")!.textContent).toBe("Hold Tab");
  });
});
