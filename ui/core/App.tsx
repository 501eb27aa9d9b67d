export function App() {
  return (
    <div className="center" style={{ height: "100vh" }}>
      启动中…
    </div>
  );
}
