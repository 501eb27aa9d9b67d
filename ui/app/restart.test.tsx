import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RestartNotice, takeRestartFlag } from "./restart";

afterEach(cleanup);

function page(search: string) {
  return {
    location: { search, pathname: "/", hash: "" },
    history: { replaceState: vi.fn() },
  };
}

describe("after the page was restarted under the person", () => {
  it.each([
    ["?restarted", true],
    ["", false],
    ["?restarted=no", false],
    ["?other", false],
  ])("the address %j says restarted: %s, and only the flag leaves it", (search, restarted) => {
    const p = page(search);
    expect(takeRestartFlag(p)).toBe(restarted);
    if (restarted) {
      expect(p.history.replaceState).toHaveBeenCalledWith(null, "", "/");
    } else {
      expect(p.history.replaceState).not.toHaveBeenCalled();
    }
  });

  it("the notice says so in Chinese for screen readers and goes when acknowledged", () => {
    render(<RestartNotice />);
    expect(screen.getByRole("status").textContent).toContain("页面意外中止，已重新启动");
    fireEvent.click(screen.getByRole("button", { name: "知道了" }));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
