# Type information for the compiled module, for editors and type checkers.
import os
from typing import Callable, Optional, Sequence, Tuple, TypedDict, Union

import numpy as np
import numpy.typing as npt

__version__: str
SCHEMES: list[str]

Progress = Optional[Callable[[float], object]]
Faces = Union[npt.NDArray[np.int32], Tuple[npt.NDArray[np.int64], npt.NDArray[np.int32]]]
Point = Tuple[float, float, float]
Path = Union[str, os.PathLike[str]]

class Refused(Exception):
    reason: str
    code: str
    def __init__(self, reason: str, code: str) -> None: ...

class ReadError(Exception):
    path: str
    message: str
    line: Optional[int]
    def __init__(self, path: str, message: str, line: Optional[int]) -> None: ...

class WriteError(OSError):
    path: str
    message: str
    def __init__(self, path: str, message: str) -> None: ...

class IncompleteWarning(RuntimeWarning): ...

class Info(TypedDict):
    vertices: int
    faces: int
    edges: int
    kind: str
    colors: str
    closed: bool
    regular: bool
    bbox: Tuple[Point, Point]
    center: Point
    centroid: Point
    # The figures tessary-cli --stats prints; None where it prints "-".
    components: int
    unreferenced_vertices: int
    boundary_edges: int
    boundary_loops: int
    non_manifold_edges: int
    misoriented_edges: int
    non_manifold_vertices: int
    genus: Optional[int]
    area: float
    volume: Optional[float]

class Document:
    flat_shading: bool
    @property
    def name(self) -> str: ...
    @property
    def path(self) -> str: ...
    @property
    def modified(self) -> bool: ...
    @property
    def can_undo(self) -> bool: ...
    @property
    def can_redo(self) -> bool: ...
    def subdivide(self, scheme: str, *, progress: Progress = None) -> None: ...
    def decimate(self, target: int, *, progress: Progress = None) -> None: ...
    def seed(self, seed: int) -> None: ...
    def perturb(self, limit: float, seed: Optional[int] = None, *, progress: Progress = None) -> None: ...
    def normalize(self, *, progress: Progress = None) -> None: ...
    def transform(self, matrix: npt.ArrayLike, translation: Optional[npt.ArrayLike] = None, *,
                  progress: Progress = None) -> None: ...
    def tessellate(self, *, progress: Progress = None) -> None: ...
    def undo(self, *, progress: Progress = None) -> None: ...
    def redo(self, *, progress: Progress = None) -> None: ...
    def save(self, path: Path, *, progress: Progress = None) -> None: ...
    def export(self, path: Path, *, ascii: bool = False, colors: bool = False,
               progress: Progress = None) -> None: ...
    def set_history_budget(self, megabytes: int) -> None: ...
    def info(self) -> Info: ...
    def info_text(self) -> str: ...
    def arrays(self) -> Tuple[npt.NDArray[np.float64], Faces]: ...
    def validate(self) -> str: ...

def open(path: Path, *, progress: Progress = None) -> Document: ...
def from_arrays(vertices: npt.ArrayLike, faces: Union[npt.ArrayLike, Tuple[npt.ArrayLike, npt.ArrayLike]], *,
                name: str = "mesh", progress: Progress = None) -> Document: ...
