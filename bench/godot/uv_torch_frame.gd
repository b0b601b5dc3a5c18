# The torch-and-surfaces frame of the gameplay scene, written the way a Godot 3 game would write
# it, for comparison with bench/UVLightBench.cpp: a UV torch measures its beam strength at 100
# reveal points in its cone (a ray cast per point inside the cone, as ours does), hands each
# surface its target level, and each surface eases its level towards the target and writes it
# into its material's parameters. Run: godot3-server --no-window -s uv_torch_frame.gd
extends SceneTree

const SURFACES = 100
const FRAMES = 1000
const FRAME_TIME = 1.0 / 72.0

var torch_origin = Vector3(0, 1.5, 0)
var torch_forward = Vector3(0, 0, 1)
var half_angle_deg = 35.0
var beam_range = 6.0
var center_focus = 1.5
var reveal_speed = 3.0
var hide_speed = 2.0

var points = []
var roots = []
var current = []
var target = []
var materials = []
var frames_run = 0
var warmup = 5
var logic_usec = 0

func _initialize():
	# Physics iterations as fast as the machine runs them: only the logic between is timed.
	Engine.iterations_per_second = 1000
	for i in range(SURFACES):
		# A grid of surfaces 3 m ahead, all inside the cone.
		var x = (i % 10 - 4.5) * 0.12
		var y = 1.5 + (i / 10 - 4.5) * 0.12
		var p = Vector3(x, y, 3.0)
		points.append(p)
		current.append(0.0)
		target.append(0.0)
		var body = StaticBody.new()
		var shape = CollisionShape.new()
		var box = BoxShape.new()
		box.extents = Vector3(0.05, 0.05, 0.01)
		shape.shape = box
		body.add_child(shape)
		body.translation = p + Vector3(0, 0, 0.01)
		root.add_child(body)
		roots.append(body)
		var material = ShaderMaterial.new()
		material.shader = Shader.new()
		material.shader.code = "shader_type spatial; uniform float _Reveal; uniform float _VisibleOnlyUnderUv; uniform vec4 _EmissionColor : hint_color; uniform float _EmissionStrength; void fragment() { ALBEDO = _EmissionColor.rgb * _Reveal * _EmissionStrength; }"
		materials.append(material)

func beam_strength(space, point, owner):
	var v = point - torch_origin
	var depth = v.dot(torch_forward)
	if depth <= 0.0 or depth > beam_range:
		return 0.0
	var max_radius = depth * tan(deg2rad(half_angle_deg))
	if max_radius <= 0.0:
		return 0.0
	var radial = sqrt(max(0.0, v.length_squared() - depth * depth))
	if radial > max_radius:
		return 0.0
	var hit = space.intersect_ray(torch_origin, point, [], 0x7FFFFFFF, true, false)
	if not hit.empty():
		if hit.collider != owner and hit.position.distance_to(point) > 0.1:
			return 0.0
	var x = clamp(1.0 - clamp(radial / max_radius, 0.0, 1.0), 0.0, 1.0)
	var s = 3.0 * x * x - 2.0 * x * x * x
	return pow(s, center_focus)

func _iteration(_delta):
	# A few physics iterations first, so that the server has taken the bodies in.
	warmup -= 1
	if warmup > 0:
		return false
	var space = root.get_world().direct_space_state
	var start = OS.get_ticks_usec()
	for i in range(SURFACES):
		target[i] = clamp(beam_strength(space, points[i], roots[i]), 0.0, 1.0)
	for i in range(SURFACES):
		var gap = target[i] - current[i]
		if abs(gap) >= max(0.000001 * max(abs(current[i]), abs(target[i])), 1e-37):
			var rate = reveal_speed if gap > 0.0 else hide_speed
			var step = rate * FRAME_TIME
			if abs(gap) <= step:
				current[i] = target[i]
			else:
				current[i] += step * sign(gap)
		var m = materials[i]
		m.set_shader_param("_Reveal", current[i])
		m.set_shader_param("_VisibleOnlyUnderUv", 1.0)
		m.set_shader_param("_EmissionColor", Color(0.6, 0.2, 1.0, 1.0))
		m.set_shader_param("_EmissionStrength", 2.0)
	logic_usec += OS.get_ticks_usec() - start
	frames_run += 1
	if frames_run >= FRAMES:
		print("godot_ns_per_frame=%d" % int(logic_usec * 1000.0 / frames_run))
		quit()
		return true
	return false
