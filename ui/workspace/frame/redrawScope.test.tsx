// Which parts of the workspace redraw on a store change. On a board of
// hundreds of shots, one poll answer must redraw one card and one shot row of
// the tree, not the whole board and tree, and not the frame around them. Every card and
// row draws its caption through a helper, and the frame looks up the open view, so
// counting the helpers' calls counts the redraws.

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { scriptedApi } from "../../testing/scriptedApi";
import type { DramaRecord, EpisodeRecord, ShotRecord } from "../model/records";
import type { WorkspaceStore } from "../model/store";
import { DramaWorkspace } from "./DramaWorkspace";

const seen = vi.hoisted(() => ({
  store: null as WorkspaceStore | null,
  cards: [] as string[],
  shotRows: [] as string[],
  episodeRows: [] as string[],
  frames: [] as string[],
}));

vi.mock("./wiring", async (importOriginal) => {
  const real = await importOriginal<typeof import("./wiring")>();
  return {
    ...real,
    createWorkspaceStore: (...args: Parameters<typeof real.createWorkspaceStore>) =>
      (seen.store = real.createWorkspaceStore(...args)),
  };
});

vi.mock("./views", async (importOriginal) => {
  const real = await importOriginal<typeof import("./views")>();
  return {
    ...real,
    viewOf: (id: Parameters<typeof real.viewOf>[0]) => {
      seen.frames.push(id);
      return real.viewOf(id);
    },
  };
});

vi.mock("../storyboard/shotFaces", async (importOriginal) => {
  const real = await importOriginal<typeof import("../storyboard/shotFaces")>();
  return {
    ...real,
    sceneExcerpt: (shot: ShotRecord) => {
      seen.cards.push(String(shot.shot_id));
      return real.sceneExcerpt(shot);
    },
  };
});

vi.mock("../episodes/episodeRows", async (importOriginal) => {
  const real = await importOriginal<typeof import("../episodes/episodeRows")>();
  return {
    ...real,
    dialogueExcerpt: (dialogue: string | undefined) => {
      seen.shotRows.push(String(dialogue));
      return real.dialogueExcerpt(dialogue);
    },
    treeTitle: (episode: EpisodeRecord) => {
      seen.episodeRows.push(String(episode.id));
      return real.treeTitle(episode);
    },
  };
});

afterEach(cleanup);

const shots: ShotRecord[] = Array.from({ length: 6 }, (_, i) => ({
  shot_id: `s${i}`,
  shot_no: i + 1,
  dialogue: `s${i}`,
}));
const DRAMA: DramaRecord = {
  id: 9,
  title: "重生之复仇千金",
  episodes: [
    { id: 1, episode_no: 1, title: "第1集", status: "review", shots },
    { id: 2, episode_no: 2, title: "第2集", status: "review", shots: [] },
    { id: 3, episode_no: 3, title: "第3集", status: "review", shots: [] },
  ],
};

async function boardShown() {
  const service = scriptedApi();
  service.auto("drama.characters", { ok: true, characters: [] });
  service.auto("drama.get", { ok: true, drama: DRAMA });
  const { container } = render(
    <DramaWorkspace id={9} api={service.api} balance={0} onBalance={() => {}} onBack={() => {}} />,
  );
  await screen.findByText("短剧工作台", { exact: false });
  fireEvent.click(screen.getByText("分镜板"));
  expect(container.querySelectorAll(".board .card")).toHaveLength(6);
  const store = seen.store!;
  return { container, store };
}

function clearSeen() {
  seen.cards.length = 0;
  seen.shotRows.length = 0;
  seen.episodeRows.length = 0;
  seen.frames.length = 0;
}

describe("redraw scope on the board", () => {
  it("one shot's image job redraws that shot's card, its tree row and the dock, not the frame", async () => {
    const { container, store } = await boardShown();
    clearSeen();
    // As a start does: the image, its entry at the dock's head, the dock opened.
    act(() => {
      store.setShotImage("s3", { status: "generating" });
      store.pushTask({ id: "s3", title: "镜头 4 — 分镜图", state: "run" });
      store.openDock();
    });
    expect(container.querySelectorAll(".board .card")[3].querySelector(".gen-ov")).not.toBeNull();
    expect(seen.cards).toEqual(["s3"]);
    expect(seen.shotRows).toEqual(["s3"]);
    expect(seen.episodeRows).toEqual([]); // each shot row reads its own image entry
    expect(seen.frames).toEqual([]); // the top bar, the tabs and the panes stay as drawn
    const dot = () => container.querySelectorAll(".shot-row .sr-dot")[3].className;
    expect(dot()).toBe("sr-dot gen");
    const entry = () => container.querySelector(".dock .job")?.className;
    expect(entry()).toBe("job run");

    clearSeen();
    // As a poll's answer does: the image, and its entry marked done.
    act(() => {
      store.setShotImage("s3", { status: "done", image: "/media/s3.png" });
      store.setTaskState("s3", "done");
    });
    expect(container.querySelectorAll(".board .card")[3].querySelector("img")).not.toBeNull();
    expect(dot()).toBe("sr-dot approved");
    expect(entry()).toBe("job done");
    expect(seen.cards).toEqual(["s3"]);
    expect(seen.shotRows).toEqual(["s3"]);
    expect(seen.episodeRows).toEqual([]);
    expect(seen.frames).toEqual([]);
  });

  it("selecting a shot redraws the cards and rows it leaves and enters", async () => {
    const { container } = await boardShown();
    clearSeen();
    fireEvent.click(container.querySelectorAll(".board .card")[4]);
    expect(container.querySelectorAll(".board .card")[4].className).toBe("card sel");
    expect(seen.cards.sort()).toEqual(["s0", "s4"]);
    expect(seen.shotRows.sort()).toEqual(["s0", "s4"]);
  });

  it("a change the board does not show redraws no card and no row", async () => {
    const { store } = await boardShown();
    clearSeen();
    act(() => store.setPalette(true));
    expect(screen.getByPlaceholderText("搜索分镜 / 人物,或输入命令…")).toBeTruthy();
    expect(seen.cards).toEqual([]);
    expect(seen.shotRows).toEqual([]);
    expect(seen.episodeRows).toEqual([]);
  });
});
