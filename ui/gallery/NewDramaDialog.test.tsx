import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { scriptedApi, type ScriptedApi } from "../testing/scriptedApi";
import { NewDramaDialog } from "./NewDramaDialog";

// The service answers only when the test says so, to look at the dialog while it is busy.
let service: ScriptedApi;
const creates = () => service.count("drama.create");

beforeEach(() => {
  service = scriptedApi();
});
afterEach(cleanup);

function open() {
  const onClose = vi.fn();
  const onCreated = vi.fn();
  const { container } = render(
    <NewDramaDialog api={service.api} onClose={onClose} onCreated={onCreated} />,
  );
  const backdrop = container.querySelector(".modal-bg") as HTMLElement;
  return { onClose, onCreated, backdrop, user: userEvent.setup() };
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

async function fill(user: ReturnType<typeof userEvent.setup>, title: string, logline: string) {
  if (title) await user.type(field("剧名"), title);
  if (logline) await user.type(field("一句话故事(logline)"), logline);
}

it("asks for the title and logline and sends nothing while either is blank", async () => {
  const { user } = open();
  await fill(user, "   ", "被害死的千金重生");
  await user.click(screen.getByRole("button", { name: "AI 生成" }));
  expect(document.querySelector(".msg.err")?.textContent).toBe("请填写剧名和一句话故事");
  expect(creates()).toBe(0);
});

it("filters what is typed into the numeric fields", async () => {
  const { user } = open();
  await user.type(field("计划集数(选填)"), "-2a4.");
  await user.type(field("每集时长/分钟(选填)"), "1.2.3x");
  expect(field("计划集数(选填)").value).toBe("24");
  expect(field("每集时长/分钟(选填)").value).toBe("1.23");
});

it("is busy and cannot be closed while creating, then hands over the new id", async () => {
  const { user, onClose, onCreated, backdrop } = open();
  await fill(user, "重生之复仇千金", "被害死的千金重生");
  await user.type(field("计划集数(选填)"), "24");
  await user.click(screen.getByRole("button", { name: "AI 生成" }));

  expect(creates()).toBe(1);
  expect(screen.getByText("⏳ 正在搭建 24 集骨架,马上进工作台…")).toBeTruthy();
  expect((screen.getByRole("button", { name: "生成中…" }) as HTMLButtonElement).disabled).toBe(
    true,
  );
  expect((screen.getByRole("button", { name: "取消" }) as HTMLButtonElement).disabled).toBe(true);
  fireEvent.click(backdrop);
  expect(onClose).not.toHaveBeenCalled();

  service.answer("drama.create", { ok: true, drama_id: 42 });
  await vi.waitFor(() => expect(onCreated).toHaveBeenCalledWith(42));
  expect(onClose).not.toHaveBeenCalled();
});

it("shows a refusal, keeps the fields and lets the user retry", async () => {
  const { user, onCreated } = open();
  await fill(user, "剧名", "一句话");
  await user.click(screen.getByRole("button", { name: "AI 生成" }));
  service.answer("drama.create", { ok: false, error: "余额不足" });

  const button = await screen.findByRole("button", { name: "AI 生成" });
  expect(document.querySelector(".msg.err")?.textContent).toBe("余额不足");
  expect(screen.queryByText(/正在搭建/)).toBeNull();
  expect(field("剧名").value).toBe("剧名");
  expect(onCreated).not.toHaveBeenCalled();

  await user.click(button);
  expect(creates()).toBe(2);
  expect(document.querySelector(".msg.err")).toBeNull();
});

it("closes on a click on the backdrop or 取消, not on the panel", async () => {
  const { user, onClose, backdrop } = open();
  await user.click(screen.getByRole("heading", { name: "✨ 新建短剧" }));
  await user.click(field("剧名"));
  expect(onClose).not.toHaveBeenCalled();
  fireEvent.click(backdrop);
  await user.click(screen.getByRole("button", { name: "取消" }));
  expect(onClose).toHaveBeenCalledTimes(2);
});
