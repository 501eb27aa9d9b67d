import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Live, storeShowingShots } from "../../testing/storeFixture";
import type { ShotRecord } from "../model/records";
import { VideoSegmentsView } from "./VideoSegmentsView";
import { videoSegments } from "./videoSegments";

afterEach(cleanup);

describe("video view", () => {
  const shots: ShotRecord[] = [
    { shot_id: "a", dialogue: "一二三四五六七八九十一二三四五六七八九十一二三四五六" },
    { shot_id: "b", duration_sec: 7 },
  ];

  it("with no image yet: only the hint", async () => {
    expect(videoSegments(shots, { a: { status: "generating" } })).toBeNull();
    const { store } = await storeShowingShots(shots);
    const { container } = render(<Live store={store} view={VideoSegmentsView} />);
    expect(container.querySelector(".vseg")).toBeNull();
    expect(container.querySelector(".empty-hint")?.textContent).toBe(
      "先在「分镜板」生成分镜图,才能基于它合成视频片段。每个分镜图将作为对应片段的首帧。",
    );
  });

  it("after one image: a row per shot, only rows with an image can be pressed", async () => {
    const alert = vi.fn();
    const { store } = await storeShowingShots(shots, alert);
    store.setShotImage("a", { status: "done", image: "/a.png" });
    const { container } = render(<Live store={store} view={VideoSegmentsView} />);
    const rows = container.querySelectorAll(".vseg");
    expect([...rows].map((row) => row.querySelector(".vseg-t")?.textContent)).toEqual([
      "片段 1 · 一二三四五六七八九十一二三四五六七八九十一二三四",
      "片段 2 · —",
    ]);
    expect([...rows].map((row) => row.querySelector(".vseg-meta")?.textContent)).toEqual([
      "时长 5s · 9:16 竖屏",
      "时长 7s · 9:16 竖屏",
    ]);
    const buttons = [...rows].map((row) => row.querySelector("button")!);
    expect(buttons.map((b) => [b.disabled, b.title])).toEqual([
      [false, ""],
      [true, "需先有分镜图"],
    ]);
    fireEvent.click(buttons[0]);
    expect(alert).toHaveBeenCalledWith("视频生成(Seedance)即将接入,当前先打通图片链路");
  });
});
