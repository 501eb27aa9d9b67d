// Stand-in for the UI bundle: shows that the module script ran from the embedded table.
document.getElementById("root").textContent = "启动中…";
document.documentElement.dataset.fixture = "ready";
